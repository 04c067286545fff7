#pragma once
#include "core/CheckedNumber.h"
#include "core/FileSystem.h"
#include "core/Matrix.h"
#include "core/StringA.h"
#include "core/Vector.h"
#include "core/XmlDocumentCache.h"

#include <pugixml.hpp>

#include <cstdint>
#include <memory>

// A number field as a refusal names it: the element's name, the component
// ("x", "m30") when the number is one, and what the field may hold.
struct NumberField {
    const char* pszName = "";
    const char* pszPart = nullptr;
    NumberRange range = kAnyNumber;
    bool bBits = false;   // an unsigned word of bits: a negative text gives its bits back
};

// The line of a refused number: the file, the field, the text, why, and the
// value the field keeps. Every reader of numbers in data files says it so.
void ReportRefusedNumber(const char* pszFile, const char* pszText, const NumberField& field, NumberFault eFault,
                         double fKept);

// The engine's one way to read and write XML files: a pugixml document with
// a cursor. Readers and writers work on the element the cursor stands on;
// navigation moves it into a named child, on to the next sibling of that
// name, or back to the parent. While a document is open its folder is pushed
// onto the search folders, so names inside it are found beside it.
//
// A wrapper that failed to open stays usable: readers return 0, 0.0 or "",
// navigation fails and writers do nothing.
//
// Texts are decoded on load and escaped on save, so every text (including
// "&", "<" and quotes) reads back exactly as it was written.
class XmlDocument {
public:
    // Entity and character references are decoded; line ends are kept as
    // they are; a whitespace-only text that is an element's only content is
    // kept, so any written text reads back unchanged. CDATA sections are
    // texts like any other (other tools write them).
    static constexpr unsigned kParseOptions =
        pugi::parse_escapes | pugi::parse_ws_pcdata_single | pugi::parse_cdata;
    // Declaration line, tab indentation, no byte-order mark.
    static constexpr unsigned kSaveFormat = pugi::format_indent;
    static constexpr int kDefaultTransferMode = 1;

    // A new in-memory document holding one element "root", cursor on it.
    XmlDocument();
    // bCreateNew: a new document with "root" whose path is sFileName as
    // given (its folder is pushed); otherwise the file is opened.
    XmlDocument(const StringA& sFileName, bool bCreateNew);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // A wrapper on a document shared from a mission's cache (never freed here).
    static std::unique_ptr<XmlDocument> Attach(const XmlCacheEntry& entry);

    // Where documents come from while a mission is current; null (the
    // default) reads every document from its file.
    static void SetDocumentCache(IXmlDocumentCache* pCache) noexcept;

    pugi::xml_document* GetDocument() const noexcept { return m_pDocument; }
    pugi::xml_node& GetCursor() noexcept { return m_nodeCursor; }
    bool IsOpen() const noexcept { return !m_nodeCursor.empty(); }
    const StringA& GetPath() const noexcept { return m_sPath; }
    bool OwnsDocument() const noexcept { return m_pOwned != nullptr; }

    // Replaces the content with parsed text (the edax layer's XML text);
    // the cursor goes to the first element. False, with a null cursor, on
    // text that is not well-formed.
    bool ParseText(const char* pszText);
    // Why the last ParseText or file open failed: pugixml's reason and the
    // byte offset where it stopped, or that the file could not be read.
    const StringA& GetLoadFault() const noexcept { return m_sLoadFault; }
    static StringA DescribeParseFault(const pugi::xml_parse_result& result);
    static constexpr const char* kUnreadableFault = "the file cannot be read or is empty";

    // The edax layer's transfer mode and argument; never read here.
    int GetTransferMode() const noexcept { return m_nTransferMode; }
    void SetTransferMode(int nMode) noexcept { m_nTransferMode = nMode; }
    uint32_t GetTransferArg() const noexcept { return m_dwTransferArg; }
    void SetTransferArg(uint32_t dwArg) noexcept { m_dwTransferArg = dwArg; }

    // Navigation; names compare byte for byte.
    bool EnterChild(const char* pszName);
    // To the next sibling of that name; when none is left the cursor goes
    // to the parent and the result is false (the end of an iteration).
    bool NextSibling(const char* pszName);
    void LeaveChild();
    void BeginChild(const char* pszName);
    void RemoveChildren();

    // Every number comes out of a file through one checked reader: the
    // element's "val" (a missing "val" reads as "0") must be a whole number
    // of the value's kind, finite, fit its type, be no negative for an
    // unsigned value and lie inside the field's range. A refused text leaves
    // the value as it was and logs a line naming the file, the field and the
    // text, adding that the object cannot work with the kept value when that
    // lies outside the range too. True when the value was taken.
    template <class T>
    bool ReadNumber(const pugi::xml_node& element, T& value, const NumberField& field) const;
    // The cursor's own "val".
    template <class T>
    bool GetNumber(T& value, const NumberField& field) const
    {
        return ReadNumber(m_nodeCursor, value, field);
    }
    // The first child of a name: missing, the value becomes 0 (false is
    // returned only for a refusal).
    template <class T>
    bool ReadChildNumber(const char* pszName, T& value, const NumberRange& range = kAnyNumber) const;
    // The components of the vector or matrix the cursor stands on, 0 where a
    // component is missing; a refused component keeps the whole value.
    bool GetVector(float2& v, const NumberField& field) const;
    bool GetVector(float3& v, const NumberField& field) const;
    bool GetVector(float4& v, const NumberField& field) const;
    bool GetMatrix(float4x3& m, const NumberField& field) const;

    // Readers of the cursor's own value, through the checked reader: a
    // refused text is logged and reads as 0, like a missing one.
    int GetInt() const;
    float GetFloat() const;
    // The cursor's value as written ("" when it has none).
    const char* GetValueText() const;
    const char* GetText() const;

    // Readers of the first child element of a name, checked as above.
    int ReadInt(const char* pszName) const;
    float ReadFloat(const char* pszName) const;
    const char* ReadText(const char* pszName) const;
    // Assigns only a non-empty text; false leaves sOut unchanged.
    bool ReadString(const char* pszName, StringA& sOut) const;
    // With the cursor on the vector's or matrix's element; refused
    // components read as 0.
    void ReadFloat2(float2& vOut) const;
    void ReadFloat3(float3& vOut) const;
    void ReadFloat4(float4& vOut) const;
    void ReadMatrix(float4x3& mOut) const;
    // Reads "x" and "y" of "hdr_coeffs" (or of the cursor when it has none),
    // then moves the cursor to the parent of where it stands.
    void ReadHdrCoeffs(float2& vOut);

    // Writers append under the cursor; a null cursor writes nothing.
    void WriteText(const char* pszName, const char* pszText);
    void WriteInt(const char* pszName, int nValue);
    void WriteFloat(const char* pszName, double fValue);
    void WriteFloat2(const char* pszName, const float2& v);
    void WriteFloat3(const char* pszName, const float3& v);
    void WriteFloat4(const char* pszName, const float4& v);
    void WriteMatrix(const char* pszName, const float4x3& m);

    // The file as the data file system names it: below the data root with
    // a leading '\' when it lies there. Normalises the stored path's
    // separators to '\'.
    StringA GetFullPath();
    // Writes the file whole with indentation; true only when every byte was
    // written (the old file stays as it was otherwise).
    bool Save();
    // Writes to the stored path with the caller's pugixml format flags.
    bool SaveRaw(unsigned nFormatFlags);

private:
    void CreateRoot();
    void Open(const StringA& sFileName);
    bool OpenFromCache(const StringA& sFileName, IXmlDocumentCache& cache);
    void OpenFromFile(const StringA& sFileName);
    void TakeShared(const XmlCacheEntry& entry);
    void PushScope();
    void WriteComponents(const char* pszName, const float* pValues, const char* const* ppszNames, int nCount);
    void ReadComponents(float* pValues, const char* const* ppszNames, int nCount) const;
    bool GetComponents(float* pValues, const char* const* ppszNames, int nCount, const NumberField& field) const;
    void ReportRefusedNumber(const pugi::xml_node& element, const NumberField& field, NumberFault eFault,
                             double fKept) const;

    int m_nTransferMode = kDefaultTransferMode;
    uint32_t m_dwTransferArg = 0;
    std::unique_ptr<pugi::xml_document> m_pOwned;
    pugi::xml_document* m_pDocument = nullptr;
    pugi::xml_node m_nodeCursor;
    StringA m_sPath;
    StringA m_sLoadFault;
    std::unique_ptr<ScopedSearchPath> m_pSearchScope;
};

// Serialises a document with pugixml format flags and writes the file whole
// (temporary file, then rename). True only when every byte was written.
bool SaveDocumentToFile(const pugi::xml_document& document, const StringA& sPath, unsigned nFormatFlags);
