#pragma once
#include "core/Array.h"
#include "core/StringA.h"
#include "edax/EdaxStruct.h"
#include "menu/NavalRecord.h"

namespace Gui {

// The ship types of the locale's "NavalsDescription.xml", in file order.
// The network screens address a ship by its position here.
class NavalsDataBase : public EdaxStruct {
public:
    static constexpr const char* kFileName = "NavalsDescription.xml";

    void Transfer(EdaxArchive& ar) override;

    // Replaces the records by those of the locale's file; a missing file
    // leaves none.
    void loadFromLocale();
    // Replaces the records by those of the file at the path.
    void loadFromFile(const StringA& sPath);
    // The first record whose id equals the text, ignoring case; null when
    // none does.
    const NavalRecord* findById(const StringA& sId) const;

    uint32_t size() const noexcept { return record.GetSize(); }
    const NavalRecord& operator[](uint32_t nIndex) const noexcept { return record[nIndex]; }

    ARRAY<NavalRecord> record;
};

} // namespace Gui
