/*
 * Carries input codes through archives as readable names. The four public functions each pick a
 * table of name writer, name reader and default, and TransferNamed does the work for all of them.
 * Data archives get the text; other archives get the number itself.
 */
#include "config/InputNameTransport.h"

#include "config/InputCodes.h"
#include "config/InputNames.h"
#include "edax/RecordField.h"
#include "core/Logger.h"

#include <string_view>
#include <utility>

namespace {

constexpr const char* kInputNameTransportLog = "input\\InputSettings";

// The flags the editor offers for a behaviour.
constexpr const char* kBehaviourFlags =
    "Notify:1;Sticky:2;Repeated:4;Wrap:8;Speedy:16;Reversed:32;Progressive:64;";

template <class T>
struct NameTable {
    // The two functions should be inverses, so that a written name reads back as the same code.
    const char* (*pfnName)(T);
    bool (*pfnRead)(std::string_view, T&);
    T defaultValue;
};

// The path is built only after the level check, so a disabled warning costs nothing more.
void ReportUnknownName(const EdaxArchive& ar, FieldKey field, const StringA& sText) {
    Logger& logger = Logger::Instance();
    if (!logger.IsEnabled(Logger::Warning))
        return;
    const StringA sPath = ar.GetDocument()->GetFullPath();
    logger.Log(Logger::Warning, kInputNameTransportLog, __LINE__, "Unknown name '%s' in <%s> of '%s'; the default is kept",
               sText.c_str(), field.Name(), sPath.c_str());
}

template <class T, class... Extra>
void TransferNamed(EdaxArchive& ar, T& value, FieldKey name, const NameTable<T>& table, Extra&&... extra) {
    // Only this branch passes the extra arguments on, so the editor's flag list plays no part when
    // names are read or written.
    if (!ar.IsData()) {
        RecordField(ar, value, name, std::forward<Extra>(extra)...);
        return;
    }
    // When reading, the text starts empty and is filled by the next call.
    StringA sText = ar.IsWriting() ? StringA(table.pfnName(value)) : StringA();
    RecordField(ar, sText, name);
    // Writing ends here, as does a read whose name was recognised.
    if (ar.IsWriting() || table.pfnRead(sText.View(), value))
        return;
    // A failed read ends at the table's default, not at the value held before: an unknown key name
    // gives -1 and a warning.
    value = table.defaultValue;
    ReportUnknownName(ar, name, sText);
}

constexpr NameTable<uint32_t> kCommands{&InputCommandName, &ReadInputCommandName, 0xFFFFFFFFu};
constexpr NameTable<uint32_t> kBehaviours{&InputBehaviourName, &ReadInputBehaviourName, IB_COMMMON};
constexpr NameTable<int32_t> kSources{&InputSourceName, &ReadInputSourceName, INPUT_NONE};
constexpr NameTable<int32_t> kKeys{&InputKeyName, &ReadInputKeyName, INPUT_NONE};

} // namespace

void TransferCommandName(EdaxArchive& ar, uint32_t& dwCommand, FieldKey name) {
    TransferNamed(ar, dwCommand, name, kCommands);
}

void TransferBehaviourName(EdaxArchive& ar, uint32_t& dwBehaviour, FieldKey name) {
    // The behaviour is a set of bits, so the editor is given the flag names with their values.
    TransferNamed(ar, dwBehaviour, name, kBehaviours, EDAX_F_FLAGS, StringA(kBehaviourFlags));
}

void TransferSourceName(EdaxArchive& ar, int32_t& nSource, FieldKey name) {
    TransferNamed(ar, nSource, name, kSources);
}

void TransferKeyName(EdaxArchive& ar, int32_t& nKey, FieldKey name) {
    TransferNamed(ar, nKey, name, kKeys);
}
