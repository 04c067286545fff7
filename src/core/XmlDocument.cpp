/*
 * Opens, navigates, reads, writes and saves XML documents through a node cursor that the
 * navigation methods move. The tree is either owned through m_pOwned or borrowed from a cache
 * entry, and m_pDocument points at the one in use. Open asks the cache first and then the file,
 * whose text has its character references converted before it is parsed. The numeric readers pass
 * an element's "val" text through ParseNumber and log what is refused. With an empty cursor,
 * entering a child fails and the writers do nothing. Saving serialises the whole tree into memory
 * before the file is written.
 */
#include "core/XmlDocument.h"

#include "core/Logger.h"
#include "core/SystemUtils.h"
#include "platform/os/Files.h"
#include "platform/os/PathResolver.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

constexpr const char* kXmlDocumentLog = "XML\\XML_pugi";
constexpr const char* kVectorNames[4] = {"x", "y", "z", "w"};
constexpr const char* kMatrixNames[12] = {"m00", "m01", "m02", "m10", "m11", "m12",
                                          "m20", "m21", "m22", "m30", "m31", "m32"};

IXmlDocumentCache* s_pDocumentCache = nullptr;

// A missing "val" reads as 0, as a missing element does.
const char* ValText(const pugi::xml_node& element) {
    // An attribute that is present but empty passes its empty text on to the number parser.
    const pugi::xml_attribute val = element.attribute("val");
    return val ? val.value() : "0";
}

// Only the uint32_t call passes the bBits flag, so the choice is made at compile time and the
// other types never need such an overload.
template <class T>
NumberFault ParseField(const char* pszText, T& value, const NumberField& field) {
    if constexpr (std::is_same_v<T, uint32_t>)
        return ParseNumber(pszText, value, field.range, field.bBits);
    else
        return ParseNumber(pszText, value, field.range);
}

// Serialises into memory so the file can be written in one piece.
class StringWriter final : public pugi::xml_writer {
public:
    // pugixml may deliver the output in several pieces, so they are appended.
    void write(const void* data, size_t size) override { m_text.append(static_cast<const char*>(data), size); }
    const std::string& Text() const noexcept { return m_text; }

private:
    std::string m_text;
};

// "%g" keeps six significant digits: a float 0.1 is written as "0.1", while 1234567 becomes
// "1.23457e+06".
void SetFormattedVal(pugi::xml_node node, double fValue) {
    char szValue[64];
    std::snprintf(szValue, sizeof szValue, "%g", fValue);
    node.append_attribute("val").set_value(szValue);
}

// Character references name Unicode characters; engine text is Windows-1251,
// so those above ASCII become their Windows-1251 byte ('?' where there is
// none). References below 0x80 stay for the parser, since they may stand for
// markup characters; comments and CDATA sections are copied untouched.
// False (and nothing written) when the text holds no reference to convert.
bool XmlReferencesTo1251(const char* pszText, std::string& sOut) {
    // Text without references is parsed from the original buffer, with no copy made.
    if (!std::strstr(pszText, "&#"))
        return false;
    bool bChanged = false;
    const std::string_view text(pszText);
    sOut.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 4, "<!--") == 0 || text.compare(i, 9, "<![CDATA[") == 0) {
            // The third character tells the two openings apart. Both closing marks are three
            // characters long, hence the + 3 below; a section that is never closed is copied to
            // the end of the text.
            const char* pszEnd = text[i + 2] == '-' ? "-->" : "]]>";
            const size_t end = text.find(pszEnd, i);
            const size_t stop = end == std::string_view::npos ? text.size() : end + 3;
            sOut.append(text.substr(i, stop - i));
            i = stop;
            continue;
        }
        if (text.compare(i, 2, "&#") == 0) {
            const bool bHex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
            const size_t digits = i + (bHex ? 3 : 2);
            char* pEnd = nullptr;
            const unsigned long code = std::strtoul(pszText + digits, &pEnd, bHex ? 16 : 10);
            const size_t end = size_t(pEnd - pszText);
            // Needs at least one digit, the closing semicolon and a code within Unicode. A number
            // too large for strtoul comes back as its maximum and fails the upper limit. What
            // fails here is copied unchanged for the parser to judge.
            if (end > digits && end < text.size() && text[end] == ';' && code >= 0x80 && code <= 0x10FFFF) {
                // The codec takes UTF-8, so the code is encoded first. For 1071 (0x42F) the
                // two-byte branch gives 0xD0, the shared last step gives 0xAF, and the codec turns
                // the pair into the single byte 0xDF.
                char utf8[4];
                size_t n = 0;
                if (code < 0x800) {
                    utf8[n++] = char(0xC0 | (code >> 6));
                } else if (code < 0x10000) {
                    utf8[n++] = char(0xE0 | (code >> 12));
                    utf8[n++] = char(0x80 | ((code >> 6) & 0x3F));
                } else {
                    utf8[n++] = char(0xF0 | (code >> 18));
                    utf8[n++] = char(0x80 | ((code >> 12) & 0x3F));
                    utf8[n++] = char(0x80 | ((code >> 6) & 0x3F));
                }
                utf8[n++] = char(0x80 | (code & 0x3F));
                sOut += os::TextCodec::Utf8ToCp1251(std::string_view(utf8, n));
                i = end + 1;
                bChanged = true;
                continue;
            }
        }
        sOut += text[i++];
    }
    // If all references were below 0x80, sOut holds an identical copy that ParseText does not use.
    return bChanged;
}

// Whether the text is an XML declaration with nothing but white space and
// comments around it.
bool XmlHoldsOnlyDeclaration(const char* pszText) {
    // parse_fragment lets pugixml accept a document without an element, and parse_declaration
    // keeps the declaration as a node. Comments are not kept under these flags, so the declaration
    // is the first child even when a comment precedes it.
    pugi::xml_document probe;
    return probe.load_string(pszText, pugi::parse_declaration | pugi::parse_fragment) &&
           probe.first_child().type() == pugi::node_declaration &&
           !probe.find_child([](const pugi::xml_node& node) { return node.type() == pugi::node_element; });
}

} // namespace

// ---- Construction ----------------------------------------------------------

XmlDocument::XmlDocument() {
    CreateRoot();
}

// With bCreateNew the document exists in memory alone, under a "root" element, until it is saved;
// the named file is not read. The path must be set before PushScope, which takes it from m_sPath.
XmlDocument::XmlDocument(const StringA& sFileName, bool bCreateNew) {
    if (!bCreateNew) {
        Open(sFileName);
        return;
    }
    CreateRoot();
    m_sPath = sFileName;
    PushScope();
}

XmlDocument::~XmlDocument() {
    // The scope goes first: it pops whichever folder is newest.
    m_pSearchScope.reset();
}

std::unique_ptr<XmlDocument> XmlDocument::Attach(const XmlCacheEntry& entry) {
    std::unique_ptr<XmlDocument> pWrapper(new XmlDocument());
    // The constructor has just built a root element. The document pointer and cursor refer into
    // that tree, so they are cleared along with it.
    pWrapper->m_pOwned.reset();
    pWrapper->m_pDocument = nullptr;
    pWrapper->m_nodeCursor = pugi::xml_node();
    // The caller still gets a wrapper object, but one without a document.
    if (!entry.pDocument) {
        Logger::Instance().Log(Logger::Warning, kXmlDocumentLog, __LINE__, "Could not load xml file");
        return pWrapper;
    }
    pWrapper->TakeShared(entry);
    pWrapper->PushScope();
    return pWrapper;
}

// The pointer is kept without ownership and used by each later Open, so a cache must be replaced
// or set to null before it is destroyed.
void XmlDocument::SetDocumentCache(IXmlDocumentCache* pCache) noexcept {
    s_pDocumentCache = pCache;
}

void XmlDocument::CreateRoot() {
    m_pOwned = std::make_unique<pugi::xml_document>();
    m_pDocument = m_pOwned.get();
    m_nodeCursor = m_pDocument->append_child("root");
}

// An empty owned document is made first because ParseText loads into m_pDocument; a cache hit
// releases it again in TakeShared.
void XmlDocument::Open(const StringA& sFileName) {
    m_pOwned = std::make_unique<pugi::xml_document>();
    m_pDocument = m_pOwned.get();
    // True means the cache has settled the matter, even with a failure, so the file is not tried a
    // second time.
    if (s_pDocumentCache && OpenFromCache(sFileName, *s_pDocumentCache))
        return;
    OpenFromFile(sFileName);
}

bool XmlDocument::OpenFromCache(const StringA& sFileName, IXmlDocumentCache& cache) {
    XmlCacheEntry entry;
    if (!cache.FindDocument(sFileName, true, entry))
        return false;
    // An entry without a document is a file the cache knows to be unreadable. The cursor stays
    // empty and the fault is kept for the caller.
    if (!entry.pDocument) {
        m_sLoadFault = entry.sFault.IsEmpty() ? StringA(kUnreadableFault) : entry.sFault;
        Logger::Instance().Log(Logger::Warning, kXmlDocumentLog, __LINE__,
                               "Could not load file '%s' : pugiXML read file error. %s", sFileName.c_str(),
                               m_sLoadFault.c_str());
        return true;
    }
    TakeShared(entry);
    PushScope();
    return true;
}

void XmlDocument::OpenFromFile(const StringA& sFileName) {
    // The resolved path is stored before the checks, so the document still knows which file it
    // tried after a failure.
    m_sPath = CFileSystem::Instance().FindFile(sFileName, true);
    if (!os::PathExists(m_sPath.View())) {
        Logger::Instance().Log(Logger::Warning, kXmlDocumentLog, __LINE__, "Could not find file '%s'", m_sPath.c_str());
        return;
    }
    std::unique_ptr<char[]> pText(ReadTextFile(m_sPath.c_str()));
    // ParseText records its own fault; a null text means it never ran, so the fault is set here. A
    // file with just a declaration passes as a success with an empty cursor.
    if (!pText || !ParseText(pText.get())) {
        if (!pText)
            m_sLoadFault = kUnreadableFault;
        Logger::Instance().Log(Logger::Warning, kXmlDocumentLog, __LINE__,
                               "Could not load file '%s' : pugiXML read file error. %s", m_sPath.c_str(),
                               m_sLoadFault.c_str());
        return;
    }
    PushScope();
}

// Both callers check that the entry has a document first, since it is dereferenced here. The
// document stays borrowed and must outlive this wrapper.
void XmlDocument::TakeShared(const XmlCacheEntry& entry) {
    m_pOwned.reset();
    m_pDocument = entry.pDocument;
    m_sPath = entry.sPath;
    m_nodeCursor = m_pDocument->first_child();
}

void XmlDocument::PushScope() {
    m_pSearchScope = std::make_unique<ScopedSearchPath>(m_sPath);
}

// The offset counts bytes of the text that was parsed. A reference such as &#1071; has shrunk from
// seven bytes to one by then, so the offset can fall short of the position in the file.
StringA XmlDocument::DescribeParseFault(const pugi::xml_parse_result& result) {
    return FormatString("%s at offset %lld", result.description(), static_cast<long long>(result.offset));
}

bool XmlDocument::ParseText(const char* pszText) {
    // Loading destroys the old nodes, so the cursor is emptied first and cannot be left pointing
    // at one of them on failure.
    m_nodeCursor = pugi::xml_node();
    m_sLoadFault = StringA();
    if (!m_pDocument || !pszText) {
        m_sLoadFault = kUnreadableFault;
        return false;
    }
    // The text is engine 8-bit text already: no encoding guess may convert it.
    std::string sConverted;
    // sConverted has to live as long as pszParsed, which is read again for the declaration check
    // after a failed load.
    const bool bConverted = XmlReferencesTo1251(pszText, sConverted);
    const char* pszParsed = bConverted ? sConverted.c_str() : pszText;
    const pugi::xml_parse_result result =
        m_pDocument->load_buffer(pszParsed, std::strlen(pszParsed), kParseOptions, pugi::encoding_utf8);
    if (!result) {
        // Drops whatever part of the tree was built before the fault.
        m_pDocument->reset();
        // A declaration alone is a document with nothing in it yet.
        if (result.status == pugi::status_no_document_element && XmlHoldsOnlyDeclaration(pszParsed))
            return true;
        m_sLoadFault = DescribeParseFault(result);
        return false;
    }
    m_nodeCursor = m_pDocument->first_child();
    // The parser can succeed and still leave no node; that counts as a failed load.
    if (m_nodeCursor.empty())
        m_sLoadFault = "the document holds no element";
    return !m_nodeCursor.empty();
}

// ---- Navigation ------------------------------------------------------------

bool XmlDocument::EnterChild(const char* pszName) {
    // On failure the cursor does not move, so LeaveChild belongs only after a true result.
    const pugi::xml_node child = m_nodeCursor.child(pszName);
    if (child.empty())
        return false;
    m_nodeCursor = child;
    return true;
}

// Running out of siblings also leaves the element: the cursor goes to the parent. A loop started
// by EnterChild therefore needs LeaveChild only when it breaks off early.
bool XmlDocument::NextSibling(const char* pszName) {
    const pugi::xml_node next = m_nodeCursor.next_sibling(pszName);
    if (next.empty()) {
        m_nodeCursor = m_nodeCursor.parent();
        return false;
    }
    m_nodeCursor = next;
    return true;
}

void XmlDocument::LeaveChild() {
    m_nodeCursor = m_nodeCursor.parent();
}

// Without a cursor nothing is added, and the matching LeaveChild is harmless because the parent of
// an empty node is empty too.
void XmlDocument::BeginChild(const char* pszName) {
    if (!m_nodeCursor.empty())
        m_nodeCursor = m_nodeCursor.append_child(pszName);
}

// Takes the first child afresh each time, because a removed node can no longer lead to its
// sibling. Attributes stay.
void XmlDocument::RemoveChildren() {
    while (pugi::xml_node child = m_nodeCursor.first_child())
        m_nodeCursor.remove_child(child);
}

// ---- Readers ---------------------------------------------------------------

template <class T>
bool XmlDocument::ReadNumber(const pugi::xml_node& element, T& value, const NumberField& field) const {
    const char* pszText = ValText(element);
    const NumberFault eFault = ParseField(pszText, value, field);
    if (eFault == NumberFault::None)
        return true;
    // The value passed along is what the message gives as the number the field keeps.
    ReportRefusedNumber(element, field, eFault, static_cast<double>(value));
    return false;
}

// The template body is visible in this source file alone, so a further number type needs its own
// line here to link.
template bool XmlDocument::ReadNumber(const pugi::xml_node&, float&, const NumberField&) const;
template bool XmlDocument::ReadNumber(const pugi::xml_node&, int32_t&, const NumberField&) const;
template bool XmlDocument::ReadNumber(const pugi::xml_node&, uint32_t&, const NumberField&) const;
template bool XmlDocument::ReadNumber(const pugi::xml_node&, bool&, const NumberField&) const;

// An absent child is a success that sets zero or false, with no range check: a field limited to
// 1..10 still becomes 0.
template <class T>
bool XmlDocument::ReadChildNumber(const char* pszName, T& value, const NumberRange& range) const {
    const pugi::xml_node child = m_nodeCursor.child(pszName);
    if (child.empty()) {
        value = T{};
        return true;
    }
    return ReadNumber(child, value, NumberField{pszName, nullptr, range});
}

template bool XmlDocument::ReadChildNumber(const char*, float&, const NumberRange&) const;
template bool XmlDocument::ReadChildNumber(const char*, int32_t&, const NumberRange&) const;
template bool XmlDocument::ReadChildNumber(const char*, uint32_t&, const NumberRange&) const;
template bool XmlDocument::ReadChildNumber(const char*, bool&, const NumberRange&) const;

// Only refusals build text: a clean read formats and allocates nothing.
void ReportRefusedNumber(const char* pszFile, const char* pszText, const NumberField& field, NumberFault eFault,
                         double fKept) {
    // The level is checked before the path is resolved and the range formatted, as both are wasted
    // work when errors are not logged.
    Logger& logger = Logger::Instance();
    if (!logger.IsEnabled(Logger::Error))
        return;
    char szRange[96] = "";
    if (field.range.IsBounded())
        std::snprintf(szRange, sizeof szRange, " (%g..%g)", field.range.fMin, field.range.fMax);
    // With a range of 1..10 and a kept value of 0, the message adds that the kept value does not
    // fit either.
    const bool bKeptBreaks = field.range.IsBounded() && !field.range.Contains(fKept);
    // Named as it lies on disk (its real case, '/' between folders), not as
    // the game happened to ask for it, so that a modder finds it as written.
    const std::string sFile = pszFile && *pszFile ? os::ResolvePath(pszFile) : std::string();
    // Name and part are joined by a dot when there is a part, as in 'curve.t'. The limits are
    // shown only for a number that was out of range.
    logger.Log(Logger::Error, kXmlDocumentLog, __LINE__, "Refused '%s' for '%s%s%s' in '%s': %s%s; the field keeps %g%s",
               pszText, field.pszName, field.pszPart ? "." : "", field.pszPart ? field.pszPart : "", sFile.c_str(),
               DescribeNumberFault(eFault), eFault == NumberFault::OutOfRange ? szRange : "", fKept,
               bKeptBreaks ? ", outside its range too: the object cannot work with it" : "");
}

// Adds the path and the element's text and hands over to the free function. The leading :: is
// needed because this member hides the function of the same name.
void XmlDocument::ReportRefusedNumber(const pugi::xml_node& element, const NumberField& field, NumberFault eFault,
                                      double fKept) const {
    ::ReportRefusedNumber(m_sPath.c_str(), ValText(element), field, eFault, fKept);
}

// The unchecked forms name the element by itself and its parent.
int XmlDocument::GetInt() const {
    // Starting at 0 makes the reported kept value the one that is returned on refusal.
    int n = 0;
    return ReadNumber(m_nodeCursor, n, {m_nodeCursor.name()}) ? n : 0;
}

float XmlDocument::GetFloat() const {
    float f = 0.0f;
    return ReadNumber(m_nodeCursor, f, {m_nodeCursor.name()}) ? f : 0.0f;
}

// Takes all components or none: a missing one reads as 0, but a single refused one leaves the
// caller's values alone. From {1, 2, 3}, x = 5 and z = 6 without y give {5, 0, 6}; with an
// unreadable z the result stays {1, 2, 3}.
bool XmlDocument::GetComponents(float* pValues, const char* const* ppszNames, int nCount,
                                const NumberField& field) const {
    float values[12] = {};
    bool bTaken = true;
    for (int i = 0; i < nCount; ++i) {
        const pugi::xml_node child = m_nodeCursor.child(ppszNames[i]);
        if (child.empty())
            continue;
        // Seeded with the caller's value so that a refusal reports the number that is really kept.
        values[i] = pValues[i];
        // The loop goes on after a refusal, so all faulty components are reported in one pass.
        bTaken &= ReadNumber(child, values[i], NumberField{field.pszName, ppszNames[i], field.range});
    }
    if (bTaken)
        std::copy(values, values + nCount, pValues);
    return bTaken;
}

bool XmlDocument::GetVector(float2& v, const NumberField& field) const {
    float values[2] = {v.x, v.y};
    if (!GetComponents(values, kVectorNames, 2, field))
        return false;
    v = {values[0], values[1]};
    return true;
}

bool XmlDocument::GetVector(float3& v, const NumberField& field) const {
    float values[3] = {v.x, v.y, v.z};
    if (!GetComponents(values, kVectorNames, 3, field))
        return false;
    v = {values[0], values[1], values[2]};
    return true;
}

bool XmlDocument::GetVector(float4& v, const NumberField& field) const {
    float values[4] = {v.x, v.y, v.z, v.w};
    if (!GetComponents(values, kVectorNames, 4, field))
        return false;
    v = {values[0], values[1], values[2], values[3]};
    return true;
}

// Works directly on the matrix storage, which must hold twelve floats in the order of
// kMatrixNames.
bool XmlDocument::GetMatrix(float4x3& m, const NumberField& field) const {
    return GetComponents(m.Data(), kMatrixNames, 12, field);
}

// pugixml gives an empty string, not null, when the attribute is missing. The text belongs to the
// document and must not be used after the document changes or goes.
const char* XmlDocument::GetValueText() const {
    return m_nodeCursor.attribute("val").value();
}

const char* XmlDocument::GetText() const {
    return m_nodeCursor.first_child().value();
}

// A missing child gives 0 silently; refused text gives 0 with a report that names the cursor's
// element and the child.
int XmlDocument::ReadInt(const char* pszName) const {
    const pugi::xml_node child = m_nodeCursor.child(pszName);
    int n = 0;
    return child && ReadNumber(child, n, {m_nodeCursor.name(), pszName}) ? n : 0;
}

float XmlDocument::ReadFloat(const char* pszName) const {
    const pugi::xml_node child = m_nodeCursor.child(pszName);
    float f = 0.0f;
    return child && ReadNumber(child, f, {m_nodeCursor.name(), pszName}) ? f : 0.0f;
}

// A missing child needs no check: pugixml passes an empty node through the chain and ends with an
// empty string.
const char* XmlDocument::ReadText(const char* pszName) const {
    return m_nodeCursor.child(pszName).first_child().value();
}

// Empty text counts as missing and leaves sOut as it was.
bool XmlDocument::ReadString(const char* pszName, StringA& sOut) const {
    const char* pszText = ReadText(pszName);
    if (!*pszText)
        return false;
    sOut = pszText;
    return true;
}

// Unlike GetComponents, this overwrites the values one by one, so a refused component becomes 0
// while the others are still taken.
void XmlDocument::ReadComponents(float* pValues, const char* const* ppszNames, int nCount) const {
    for (int i = 0; i < nCount; ++i)
        pValues[i] = ReadFloat(ppszNames[i]);
}

void XmlDocument::ReadFloat2(float2& vOut) const {
    vOut = {ReadFloat("x"), ReadFloat("y")};
}

void XmlDocument::ReadFloat3(float3& vOut) const {
    vOut = {ReadFloat("x"), ReadFloat("y"), ReadFloat("z")};
}

void XmlDocument::ReadFloat4(float4& vOut) const {
    vOut = {ReadFloat("x"), ReadFloat("y"), ReadFloat("z"), ReadFloat("w")};
}

void XmlDocument::ReadMatrix(float4x3& mOut) const {
    ReadComponents(mOut.Data(), kMatrixNames, 12);
}

void XmlDocument::ReadHdrCoeffs(float2& vOut) {
    EnterChild("hdr_coeffs");
    ReadFloat2(vOut);
    LeaveChild();
}

// ---- Writers ---------------------------------------------------------------

void XmlDocument::WriteText(const char* pszName, const char* pszText) {
    if (m_nodeCursor.empty())
        return;
    // Text goes into a child text node, where GetText and ReadText look for it, while numbers go
    // into the "val" attribute. A null pointer is written as empty text.
    pugi::xml_node element = m_nodeCursor.append_child(pszName);
    element.append_child(pugi::node_pcdata).set_value(pszText ? pszText : "");
}

void XmlDocument::WriteInt(const char* pszName, int nValue) {
    if (m_nodeCursor.empty())
        return;
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator.
    char szValue[16];
    std::snprintf(szValue, sizeof szValue, "%d", nValue);
    m_nodeCursor.append_child(pszName).append_attribute("val").set_value(szValue);
}

void XmlDocument::WriteFloat(const char* pszName, double fValue) {
    if (!m_nodeCursor.empty())
        SetFormattedVal(m_nodeCursor.append_child(pszName), fValue);
}

// Writes one child element per component, the layout that GetComponents reads back from inside the
// named element.
void XmlDocument::WriteComponents(const char* pszName, const float* pValues, const char* const* ppszNames,
                                  int nCount) {
    if (m_nodeCursor.empty())
        return;
    BeginChild(pszName);
    for (int i = 0; i < nCount; ++i)
        WriteFloat(ppszNames[i], static_cast<double>(pValues[i]));
    LeaveChild();
}

void XmlDocument::WriteFloat2(const char* pszName, const float2& v) {
    const float values[2] = {v.x, v.y};
    WriteComponents(pszName, values, kVectorNames, 2);
}

void XmlDocument::WriteFloat3(const char* pszName, const float3& v) {
    const float values[3] = {v.x, v.y, v.z};
    WriteComponents(pszName, values, kVectorNames, 3);
}

void XmlDocument::WriteFloat4(const char* pszName, const float4& v) {
    const float values[4] = {v.x, v.y, v.z, v.w};
    WriteComponents(pszName, values, kVectorNames, 4);
}

void XmlDocument::WriteMatrix(const char* pszName, const float4x3& m) {
    WriteComponents(pszName, m.Data(), kMatrixNames, 12);
}

// ---- Files -----------------------------------------------------------------

StringA XmlDocument::GetFullPath() {
    // This rewrites the stored path itself, so later users of m_sPath see backslashes too.
    m_sPath.ReplaceChar('/', '\\');
    // Finds the last backslash. "data/maps/a.xml" becomes "data\maps\a.xml" and leaves "a.xml" to
    // look up; without a backslash the result is -1 and the whole path is used.
    const int nSlash = [&] {
        int last = -1;
        for (int i = m_sPath.Find('\\'); i >= 0; i = m_sPath.Find('\\', i + 1))
            last = i;
        return last;
    }();
    const StringA sName = nSlash < 0 ? m_sPath : m_sPath.Substr(uint32_t(nSlash + 1));
    return MakeRelativeDataPath(CFileSystem::Instance().FindFile(sName, false));
}

// The target is looked up again by bare file name, so it need not be the path the document was
// opened from.
bool XmlDocument::Save() {
    if (!m_pDocument)
        return false;
    return SaveDocumentToFile(*m_pDocument, MakeGameDataPath(GetFullPath()), kSaveFormat);
}

// Writes to the stored path as it stands, with the caller's format flags and no new lookup.
bool XmlDocument::SaveRaw(unsigned nFormatFlags) {
    if (!m_pDocument)
        return false;
    return SaveDocumentToFile(*m_pDocument, m_sPath, nFormatFlags);
}

bool SaveDocumentToFile(const pugi::xml_document& document, const StringA& sPath, unsigned nFormatFlags) {
    // A document without an element would replace the file with one that
    // cannot be opened again (a wrapper that failed to open has none).
    if (document.document_element().empty())
        return false;
    StringWriter writer;
    // Declaring UTF-8, as the load does, keeps pugixml from converting the 8-bit text, so its
    // bytes come out as they were held.
    document.save(writer, "\t", nFormatFlags, pugi::encoding_utf8);
    const std::string& text = writer.Text();
    if (text.empty())
        return false;
    // The file is first touched here, so a refusal above leaves the existing one intact.
    return os::WriteFileWhole(sPath.View(), text.data(), text.size());
}
