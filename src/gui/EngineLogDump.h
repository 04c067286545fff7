#pragma once
#include "core/ILogListener.h"
#include "gui/Bin.h"

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace Gui {

class Checkbox;
class LogDump;

// A console page showing the engine's log: every record the logger hands
// over, one line each, under a row of six boxes that choose the levels
// shown. Records may come from any thread; they wait under a lock until the
// page is drawn (or takeRecords is called) and are applied on the GUI's
// thread. The records kept are bounded by their summed length: past it the
// oldest half goes. Whoever registers the page with the logger keeps it
// alive for as long as it is registered.
class EngineLogDump : public Bin, public ILogListener {
public:
    // A text this long or longer is not recorded.
    static constexpr size_t kLongestText = 4096;
    // The summed length of the kept records' lines.
    static constexpr size_t kKeptRecordBytes = 1024 * 1024;
    static constexpr int kLevels = 6;

    ~EngineLogDump() override;
    static RefPtr<EngineLogDump> create();

    // The logger's side.
    void Write(int nLevel, const char* pszTime, const char* pszFile, int nLine, const StringA& sText,
               int nThreshold) override;

    // Applies the records that came since the last time.
    void takeRecords();
    // Shows or hides a level's lines, as its box does.
    void showLevel(int level, bool show);
    bool isLevelShown(int level) const noexcept;

    // "%s : %s - \"%s\" (%s:%d)\n" of the level name, time, text, source and line.
    static std::string formatLine(int level, const char* pszTime, const char* pszFile, int line,
                                  std::string_view text);

    size_t recordCount() const noexcept { return records.size(); }
    size_t recordBytes() const noexcept { return keptBytes; }
    LogDump* textPage() const noexcept { return page.Get(); }
    Checkbox* levelBox(int level) const;

    void render(Renderer& renderer) override;
    void init() override;

protected:
    EngineLogDump() = default;

private:
    struct Record {
        int level = 0;
        std::string line;
    };

    void addRecord(Record&& record);
    // The page shows the newest shown lines again.
    void refill();

    std::mutex incomingLock;
    std::vector<Record> incoming;
    std::vector<Record> arrived;
    std::deque<Record> records;
    size_t keptBytes = 0;
    uint32_t shownLevels = 0x3F;
    RefPtr<LogDump> page;
    std::array<RefPtr<Checkbox>, kLevels> boxes;
};

} // namespace Gui
