#pragma once
#include "core/FrameSignal.h"
#include "gui/GenericContainer.h"
#include "gui/ParagraphStyle.h"
#include "screens/TextMessageStyle.h"
#include "world/ObjectPtr.h"

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Gui {

class HelpDlg;
class Hud;
class Image;
class Label;
class Map;
class MapHostLink;
class ObjectivesDlg;
class PBar2;
class ReelScreen;
class TextMessage;

// The root widget of everything the player sees while a mission runs: the
// HUD context, the scripts' text and hint messages, the big pause and
// game-speed text, the respawn bar, a network game's statistics panel and
// the film reel. The GUI framework makes one for the life of the program.
class IngameScreen : public GenericContainer {
public:
    // Layers of the children, drawn lowest first.
    static constexpr float kMessageLayer = 0.0f;
    static constexpr float kBigTextLayer = 0.1f;
    static constexpr float kHintLayer = 0.2f;
    static constexpr float kHelpLayer = 2.0f;
    static constexpr float kObjectivesLayer = 3.0f;
    static constexpr float kRespawnLayer = 4.0f;
    static constexpr float kStatisticsLayer = 5.0f;
    static constexpr float kReelLayer = 7.0f;
    // A game-speed text stands in the centre this long (real time).
    static constexpr float kSpeedTextSeconds = 1.5f;
    static constexpr uint32_t kSpeedTextColor = 0xFFF3D87A;

    // The parts of the binocular view; the HUD context shows them. The view
    // is open exactly while its frame has a parent.
    struct BinocularView {
        RefPtr<Image> frame;
        // The mode to return to; 4: none saved.
        int32_t savedMode = 4;
        // The sight mark over the target; null until there is one.
        RefPtr<Widget> sight;
        RefPtr<Image> activeWeaponMark;
        RefPtr<GenericContainer> sliderBox;
        RefPtr<Image> slider;
        RefPtr<Label> info;
        // The vessel viewed.
        ObjectPtr target;
        // 0 closed, 1 binoculars, 3 rangefinder, any other periscope.
        int32_t kind = 0;
        // The weapon button of the static panel under the mark, 1 to 6; 0
        // before the first selection.
        int32_t weaponIndex = 0;
    };

    // A timed hint message.
    struct TimedMessage {
        int32_t id = 0;
        RefPtr<Label> label;
        // Real-time seconds; 0 or less: it stays until changed or replaced.
        float secondsLeft = 0.0f;
    };

    FrameSignal<void(Renderer&)> m_signalRender;

    static constexpr const char* kSpeedTextKey = "Game speed %d";

    static RefPtr<IngameScreen> create();
    // The translated speed text with the factor in place of its one
    // conversion. A translation whose conversions differ from the key's
    // would read arguments never passed: the key is used instead.
    static StringA formatSpeedText(const StringA& translated, int32_t factor);
    ~IngameScreen() override;

    void render(Renderer& renderer) override;
    float optimalWidth(float height) override;
    float optimalHeight(float width) override;
    void init() override;

    Hud* getContext() const noexcept { return m_pHud.Get(); }
    Map* getMap() const noexcept { return m_pMap.Get(); }
    int32_t getHudMode() const;
    bool isBinocular() const;
    // Whether a click at the point (GUI units) is the tactical map's: the
    // map is shown and holds the point (the maximised map the whole screen).
    bool mapTakesClickAt(float2 point) const;

    // 0 pause, 1 normal speed, 2 double, 3 fourfold.
    void showSpeedText(int32_t state);
    int32_t showMessage(const StringA& text, bool hintStyle, float2 position, float seconds, bool centred,
                        bool replaceAll, uint32_t color);
    // Removes every timed centre message.
    void clearHints();
    void changeMessage(int32_t id, const StringA& text, bool hintStyle, float2 position, float seconds, bool centred,
                       uint32_t color);
    // The network game's statistics panel, put on the screen the first time;
    // null outside a network game.
    Widget* attachNetStatistics();
    void beginReel();
    void endReel();
    void onReelCollapsed();
    void reset();
    // The framework's preparation after a mission has loaded.
    void prepareForMission();
    // The logbook and the side panel's tasks for the mission loaded.
    void refreshObjectives(const StringA& missionName);
    // The help window, unless the first-person commands panel holds the
    // function keys.
    void toggleHelp();
    // Only while this screen is current and no network game runs.
    void toggleObjectives();
    // Only while this screen is current.
    void scrollObjectives(float amount);
    bool isHelpVisible() const;
    bool isObjectivesVisible() const;

    // Text messages: owned by the screen, named by ids that are never given
    // twice.
    TextMessage& createMessage(const StringA& text, const TextMessageStyle& style);
    TextMessage& createMessage(const StringA& text);
    TextMessage& createMessage();
    TextMessage& createSysMessage(const StringA& text, const TextMessageStyle& style);
    // All messages, or only those that are not system messages.
    void clearAllMessages(bool all);
    // Unknown ids are ignored.
    void releaseMessage(uint32_t id);
    TextMessage* findMessage(uint32_t id) const;

    bool isReelRunning() const noexcept { return m_bReelRunning; }
    ReelScreen& getReelScreen() const noexcept { return *m_pReelScreen; }
    HelpDlg& getHelpDlg() const noexcept { return *m_pHelpDlg; }
    ObjectivesDlg& getObjectivesDlg() const noexcept { return *m_pObjectivesDlg; }
    PBar2& getRespawnBar() const noexcept { return *m_pRespawnBar; }
    Label& getBigText() const noexcept { return *m_pBigText; }
    Label& getHintLabel() const noexcept { return *m_pHintLabel; }
    const ParagraphStyle& getBigTextStyle() const noexcept { return *m_pBigTextStyle; }
    const BinocularView& getBinocular() const noexcept { return m_binocular; }
    BinocularView& binocular() noexcept { return m_binocular; }
    const std::vector<TimedMessage>& timedMessages() const noexcept { return m_timedMessages; }
    const std::vector<std::unique_ptr<TextMessage>>& messages() const noexcept { return m_messages; }

protected:
    IngameScreen();

private:
    void buildBinocular();
    void placeBigText();
    void styleHintMessage(Label& label, const StringA& text, bool hintStyle, float2 position, bool centred,
                          uint32_t color);
    void countDownHints(float realStep);
    void countDownMessages();
    TextMessage& addMessage(const StringA& text, const TextMessageStyle& style);

    bool m_bReelRunning = false;
    RefPtr<ReelScreen> m_pReelScreen;
    RefPtr<HelpDlg> m_pHelpDlg;
    RefPtr<ObjectivesDlg> m_pObjectivesDlg;
    RefPtr<PBar2> m_pRespawnBar;
    RefPtr<Label> m_pBigText;
    RefPtr<Label> m_pHintLabel;
    std::unique_ptr<ParagraphStyle> m_pBigTextStyle;
    float m_fBigTextShownAt = -1.0f;
    BinocularView m_binocular;
    RefPtr<Hud> m_pHud;
    RefPtr<Map> m_pMap;
    std::unique_ptr<MapHostLink> m_pMapLink;
    int32_t m_nNextMessageId = 1;
    std::vector<TimedMessage> m_timedMessages;
    std::vector<std::unique_ptr<TextMessage>> m_messages;
    uint32_t m_nextTextMessageId = 1;
    // Collected during the hint countdown and removed after it.
    std::vector<int32_t> m_expiredHints;
};

} // namespace Gui
