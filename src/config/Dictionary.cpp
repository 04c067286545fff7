#include "config/Dictionary.h"

#include "config/StartParameters.h"
#include "core/FileSystem.h"
#include "core/XmlDocument.h"

#include <vector>

namespace Gui {
namespace {

std::unique_ptr<Dictionary> s_pDictionary;
bool s_bInstanceFromStartParameters = false;
// Dictionaries replaced after the start parameters arrived; kept alive
// because texts handed out by reference may still be in use.
std::vector<std::unique_ptr<Dictionary>> s_retired;

// The text of an element: the value of its first child node, so an element
// that begins with a child element has no text.
const char* ElementText(const pugi::xml_node& node) {
    return node.first_child().value();
}

StringA LocaleFilePath(const StringA& sLanguage, const char* pszFile) {
    return "\\locale\\" + sLanguage + "\\" + pszFile;
}

// Opens a locale file found through the search folders; a missing file is
// no error (the table stays empty), a broken one is logged by XmlDocument.
std::unique_ptr<XmlDocument> OpenLocaleFile(const StringA& sPath) {
    const StringA sFound = CFileSystem::Instance().FindFile(sPath, true);
    if (!CFileSystem::Instance().IsFilePathExist(sFound, false))
        return nullptr;
    auto pDoc = std::make_unique<XmlDocument>(sFound, false);
    if (!pDoc->IsOpen())
        return nullptr;
    return pDoc;
}

pugi::xml_node RootOf(XmlDocument& doc) {
    return doc.GetDocument() ? doc.GetDocument()->document_element() : pugi::xml_node();
}

// Fills a table from the "record" elements of a locale file, keyed by their
// "id" (records without one are skipped); the table is emptied first.
template <class Table, class MakeValue>
void ReadRecords(const StringA& sPath, Table& table, MakeValue makeValue) {
    table.clear();
    const std::unique_ptr<XmlDocument> pDoc = OpenLocaleFile(sPath);
    if (!pDoc)
        return;
    for (const pugi::xml_node record : RootOf(*pDoc).children("record")) {
        const std::string sId = ElementText(record.child("id"));
        if (!sId.empty())
            table.insert_or_assign(sId, makeValue(record));
    }
}

} // namespace

Dictionary& Dictionary::Instance() {
    const INITIAL_PARAMS* pParams = GetLoadedStartParameters();
    if (s_pDictionary && (s_bInstanceFromStartParameters || !pParams))
        return *s_pDictionary;
    if (s_pDictionary)
        s_retired.push_back(std::move(s_pDictionary));
    // Before the start parameters are read, their default language serves.
    s_pDictionary = std::make_unique<Dictionary>(pParams ? pParams->locale : StringA("en"));
    s_bInstanceFromStartParameters = pParams != nullptr;
    return *s_pDictionary;
}

void Dictionary::DestroyInstance() {
    s_pDictionary.reset();
    s_retired.clear();
    s_bInstanceFromStartParameters = false;
}

Dictionary::Dictionary(const StringA& sLanguage) : m_sLanguage(sLanguage) {
    ReadTexts(LocaleFilePath(sLanguage, "dictionary.xml"), m_texts);
    ReadTexts(LocaleFilePath(sLanguage, "mission_dictionary.xml"), m_missionTexts);
    ReadVoices(LocaleFilePath(sLanguage, "voice_messages.xml"), m_voices);
}

const StringA& Dictionary::Lookup(const TextTable& table, const StringA& sKey) {
    if (sKey.IsEmpty())
        return sKey;
    const auto it = table.find(sKey.View());
    return it != table.end() ? it->second : sKey;
}

const StringA& Dictionary::Translate(const StringA& sKey) const {
    return Lookup(m_texts, sKey);
}

const StringA& Dictionary::TranslateMission(const StringA& sKey) const {
    return Lookup(m_missionTexts, sKey);
}

const Dictionary::VoiceInfo* Dictionary::GetVoiceInfo(const StringA& sKey) const {
    static const VoiceInfo s_empty;
    const auto it = m_voices.find(sKey.View());
    return it != m_voices.end() ? &it->second : &s_empty;
}

void Dictionary::ReadTexts(const StringA& sPath, TextTable& table) {
    ReadRecords(sPath, table, [](const pugi::xml_node& record) { return StringA(ElementText(record.child("value"))); });
}

void Dictionary::ReadVoices(const StringA& sPath, VoiceTable& table) {
    ReadRecords(sPath, table, [](const pugi::xml_node& record) {
        VoiceInfo info;
        // The sound is the first "sound" after the message.
        if (const pugi::xml_node message = record.child("message")) {
            info.message = ElementText(message);
            info.sound = ElementText(message.next_sibling("sound"));
        }
        return info;
    });
}

} // namespace Gui
