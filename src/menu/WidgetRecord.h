#pragma once
#include <vector>

namespace Gui {

// Logs, as an error, that the record named lacks the widgets named; the
// screen that reads it is then not built.
void ReportUnsetWidgets(const char* pszRecord, const std::vector<const char*>& unset);

// What the network pages' widget records share. A record lists its members
// once, in forEachMember, as (script name, member pointer) pairs; each member
// is a WatchedWidget, so a record never keeps a widget alive and a widget
// that goes leaves its member empty.
template <class Record>
class WidgetRecord {
public:
    WidgetRecord() = default;
    WidgetRecord(const WidgetRecord&) = delete;
    WidgetRecord& operator=(const WidgetRecord&) = delete;

    // The members still empty, in the order scripts see them.
    std::vector<const char*> unsetMembers() const
    {
        std::vector<const char*> unset;
        Record::forEachMember([&](const char* pszName, auto member) {
            if (!(self().*member))
                unset.push_back(pszName);
        });
        return unset;
    }
    // True when every member holds a widget; otherwise reports the empty ones.
    bool checkComplete() const
    {
        const std::vector<const char*> unset = unsetMembers();
        if (unset.empty())
            return true;
        ReportUnsetWidgets(Record::kScriptName, unset);
        return false;
    }
    // Empties every member.
    void clear()
    {
        Record::forEachMember([&](const char*, auto member) { (self().*member).reset(); });
    }

private:
    const Record& self() const { return static_cast<const Record&>(*this); }
    Record& self() { return static_cast<Record&>(*this); }
};

} // namespace Gui
