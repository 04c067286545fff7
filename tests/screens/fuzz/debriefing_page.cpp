// The debriefing's report built from bytes: a record read from the first
// bytes (names that read like placeholders or snippet tags, any counts
// including negative ones and hits above the shots, times that are no
// number or run backwards) over a template made of the rest (duplicate and
// nested snippets, markers inside snippets, broken tags). The report keeps
// every byte of the template in order, and a table row keeps its values as
// given.
#include "config/MissionAggregatedStats.h"
#include "core/Logger.h"
#include "screens/DebriefingPage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        return value;
    }
    float Float()
    {
        const uint32_t bits = Word();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A short text: a length byte, then that many bytes (no zero bytes).
    StringA Text()
    {
        std::string text;
        for (uint8_t n = Byte() % 24; n > 0 && m_at < m_size; --n)
            if (const char c = char(Byte()))
                text += c;
        return text.c_str();
    }
    std::string Rest()
    {
        std::string rest;
        for (; m_at < m_size; ++m_at)
            if (m_data[m_at])
                rest += char(m_data[m_at]);
        return rest;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Whether the needle's bytes appear in the text in order.
bool InOrder(const std::string& needle, const std::string& text)
{
    size_t at = 0;
    for (const char c : needle) {
        at = text.find(c, at);
        if (at == std::string::npos)
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bQuiet = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        return true;
    }();
    (void)s_bQuiet;
    Bytes bytes(data, size);
    CMissionAggregatedStats stats;
    stats.missionUIName = bytes.Text();
    stats.missionUIPartyName = bytes.Text();
    stats.missionRating = int(bytes.Word());
    stats.missionStartTimeIngame = bytes.Float();
    stats.missionEndTimeIngame = bytes.Float();
    for (uint8_t n = bytes.Byte() % 4; n > 0; --n) {
        CMissionTaskStats& task = stats.missionTask.AddTail(CMissionTaskStats())->value;
        task.missionTaskLabel = bytes.Text();
        task.taskCompletionTime = bytes.Float();
    }
    for (uint8_t n = bytes.Byte() % 4; n > 0; --n) {
        CMissionNavalStats& vessel = stats.missionNaval.AddTail(CMissionNavalStats())->value;
        vessel.navalName = bytes.Text();
        vessel.isFriendlyNaval = bytes.Byte() & 1;
        vessel.timeOfDeath = bytes.Float();
        for (uint32_t kind = 0; kind < 4; ++kind) {
            vessel.bulletsHit[kind] = bytes.Word();
            vessel.bulletsTotal[kind] = bytes.Word();
        }
        vessel.survivedCrew = int(bytes.Word());
        vessel.initialCrew = int(bytes.Word());
        vessel.hitPointPrc = int(bytes.Word());
        vessel.m_nObjectType = int(int8_t(bytes.Byte()));
    }
    const StringA name = bytes.Text(), value = bytes.Text();
    const std::string text = bytes.Rest();
    const StringA tmpl(text.c_str());

    const StringA page = Gui::DebriefingPage::report(tmpl, stats, (size & 1) != 0);
    if (page.GetLength() < tmpl.GetLength() || !InOrder(text, page.c_str()))
        std::abort();

    StringA table = tmpl;
    const StringA row = Gui::DebriefingPage::snippet(tmpl, "STAT");
    Gui::DebriefingPage::addTableRow(table, row, name, value);
    const StringA filled = Gui::DebriefingPage::tableRow("__NAME__|__VALUE__", name, value);
    if (filled != name + "|" + value)
        std::abort();
    if (Gui::DebriefingPage::hitRate(bytes.Word(), bytes.Word()).Find("(") > 5)
        std::abort();
    return 0;
}
