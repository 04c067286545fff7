/*
 * Moves a tree of serializable objects between memory and files, in a binary form and an XML form.
 * Each direction sets up an Archive in the matching mode and hands it to the root's Serialize,
 * which does the field work; the code here supplies the header, the bounds check and the file
 * access. The functions that take a path log what went wrong and return false. Container::Load
 * picks the form from the file name, and Container::SaveFiles writes both forms side by side.
 */
#include "core/Logger.h"
#include "core/XmlDocument.h"
#include "physics/PVQRecords.h"
#include "platform/os/Files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace PVQ {

namespace {

constexpr const char* kPvqLogSource = "PHYSICS/PVQ";
constexpr uint32_t kPvqMagic = 0x00707671u; // "qvp\0"
// Three 32-bit words: the magic, then the root record's key and its payload size. The payload
// starts at byte 12.
constexpr size_t kPvqFileHeader = 12;

void LogPvqFailure(const char* pszWhat, const char* pszPath)
{
    Logger::Instance().Log(Logger::Error, kPvqLogSource, __LINE__, "%s: %s", pszWhat, pszPath ? pszPath : "");
}

// A null path counts as too long as well. The failure is logged here, so callers just return
// false.
bool PathTooLong(const char* pszPath)
{
    if (pszPath && std::strlen(pszPath) <= Container::kMaxPath)
        return false;
    LogPvqFailure("Physics-model path longer than 511 characters", pszPath);
    return true;
}

bool ReadWholeFile(const char* pszPath, std::vector<uint8_t>& out)
{
    std::FILE* pFile = os::OpenFile(pszPath, "rb");
    if (!pFile)
        return false;
    out.clear();
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart and must be asked
    // before fclose.
    const bool bOk = !std::ferror(pFile);
    std::fclose(pFile);
    return bOk;
}

// The path's last component, lower-cased: the file's own name decides its
// form, a folder's never does.
std::string LowerFileName(const char* pszPath)
{
    const std::string s = pszPath ? pszPath : "";
    const size_t nSlash = s.find_last_of("/\\");
    std::string name = nSlash == std::string::npos ? s : s.substr(nSlash + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

} // namespace

std::vector<uint8_t> ToBinary(Serializable& root)
{
    // The first pass only adds up sizes, so that the second can append into memory reserved up
    // front. Both walk the same Serialize, so the object must not change between them.
    Archive measure(MeasureBinary);
    root.Serialize(measure);
    std::vector<uint8_t> out;
    out.reserve(kPvqFileHeader + measure.m_dwMeasured);
    Archive writer(WriteBinary);
    writer.m_pOutput = &out;
    const uint32_t dwMagic = kPvqMagic;
    writer.AppendBytes(&dwMagic, 4);
    const size_t nRoot = writer.BeginRecord(0);
    root.Serialize(writer);
    writer.EndRecord(nRoot);
    return out;
}

bool FromBinary(Serializable& root, const uint8_t* pData, size_t nSize)
{
    if (!pData || nSize < kPvqFileHeader)
        return false;
    uint32_t header[3] = {};
    std::memcpy(header, pData, sizeof header);
    // nSize is at least 12 here, so the subtraction cannot wrap. In a 100-byte buffer the stored
    // size may be at most 88; a larger one is refused before root is touched.
    if (header[0] != kPvqMagic || header[2] > nSize - kPvqFileHeader)
        return false;
    RecordCursor cursor{pData + kPvqFileHeader, pData + kPvqFileHeader + header[2]};
    Archive reader(ReadBinary);
    reader.m_pCursor = &cursor;
    root.Serialize(reader);
    if (reader.m_bDamaged) {
        // Fields read before the damage was found are already in root, so it is reset rather than
        // left half filled.
        root.ResetToDefaults();
        return false;
    }
    return true;
}

bool LoadBinary(Serializable& root, const char* pszPath)
{
    if (PathTooLong(pszPath))
        return false;
    std::vector<uint8_t> data;
    if (!ReadWholeFile(pszPath, data)) {
        LogPvqFailure("Can't open physics-model file", pszPath);
        return false;
    }
    uint32_t dwMagic = 0;
    // A file under 4 bytes leaves the magic at 0 and is reported as not a physics-model file; one
    // with the right magic that fails later is reported as damaged.
    if (data.size() >= 4)
        std::memcpy(&dwMagic, data.data(), 4);
    if (dwMagic != kPvqMagic) {
        LogPvqFailure("Physics-model file has an old version or is not one", pszPath);
        return false;
    }
    if (!FromBinary(root, data.data(), data.size())) {
        LogPvqFailure("Damaged physics-model file", pszPath);
        return false;
    }
    return true;
}

bool SaveBinary(Serializable& root, const char* pszPath)
{
    if (PathTooLong(pszPath))
        return false;
    const std::vector<uint8_t> data = ToBinary(root);
    if (!os::WriteFileWhole(pszPath, data.data(), data.size())) {
        LogPvqFailure("Can't write physics-model file", pszPath);
        return false;
    }
    return true;
}

std::string ToXmlText(Serializable& root)
{
    pugi::xml_document doc;
    Archive writer(WriteXml);
    writer.m_element = doc.append_child("root");
    root.Serialize(writer);
    std::ostringstream out;
    doc.save(out, "\t", XmlDocument::kSaveFormat);
    return out.str();
}

namespace {

void ReadXmlRoot(Serializable& root, const pugi::xml_node& docNode, const char* pszSource)
{
    Archive reader(ReadXml);
    reader.m_pszSource = pszSource;
    reader.m_element = docNode.child("root");
    // With no root element nothing is transferred and the object keeps its values.
    if (reader.m_element)
        root.Serialize(reader);
}

} // namespace

bool FromXmlText(Serializable& root, const char* pszText)
{
    pugi::xml_document doc;
    if (!doc.load_string(pszText ? pszText : "", XmlDocument::kParseOptions))
        return false;
    ReadXmlRoot(root, doc, "(text)");
    return true;
}

bool LoadXml(Serializable& root, const char* pszPath)
{
    if (PathTooLong(pszPath))
        return false;
    XmlDocument doc(pszPath, false);
    if (!doc.GetDocument() || !doc.IsOpen()) {
        LogPvqFailure("Can't read physics-model XML file", pszPath);
        return false;
    }
    ReadXmlRoot(root, *doc.GetDocument(), pszPath);
    return true;
}

bool SaveXml(Serializable& root, const char* pszPath)
{
    if (PathTooLong(pszPath))
        return false;
    pugi::xml_document doc;
    Archive writer(WriteXml);
    writer.m_element = doc.append_child("root");
    root.Serialize(writer);
    if (!SaveDocumentToFile(doc, pszPath, XmlDocument::kSaveFormat)) {
        LogPvqFailure("Can't write physics-model file", pszPath);
        return false;
    }
    return true;
}

// A dot starts an extension only within the last component. "data/crate.xml" with ".pvq" gives
// "data/crate.pvq"; in "data/v1.2/crate" the last dot is at 7, before the name's start at 10, so
// the result is "data/v1.2/crate.pvq".
StringA Container::SiblingPath(const StringA& sPath, const char* pszExtension)
{
    const std::string s = sPath.c_str();
    const size_t nSlash = s.find_last_of("/\\");
    const size_t nStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    const size_t nDot = s.find_last_of('.');
    const std::string base = nDot != std::string::npos && nDot >= nStart ? s.substr(0, nDot) : s;
    return StringA((base + pszExtension).c_str());
}

bool Container::Load(const char* pszPath)
{
    if (PathTooLong(pszPath))
        return false;
    // Set before reading, so it stays set when the load fails; ResetToDefaults keeps it too.
    fileName = StringA(pszPath);
    // Binary wherever ".pvq" stands in the name: "m.pvq.xml" is a binary file.
    const std::string name = LowerFileName(pszPath);
    if (name.find(".pvq") != std::string::npos)
        return LoadBinary(*this, pszPath);
    if (name.find(".xml") != std::string::npos)
        return LoadXml(*this, pszPath);
    LogPvqFailure("Not a physics-model file name", pszPath);
    return false;
}

// Each save checks its own path length, as a sibling path is longer than fileName when that has no
// extension.
bool Container::SaveFiles()
{
    // The binary form first: when it cannot be written, the XML file is
    // left as it was too, so the two never disagree.
    const StringA sBinary = SiblingPath(fileName, ".pvq");
    const StringA sXml = SiblingPath(fileName, ".xml");
    if (!SaveBinary(*this, sBinary.c_str()))
        return false;
    return SaveXml(*this, sXml.c_str());
}

} // namespace PVQ
