#pragma once
#include "gui/Bin.h"

#include <cstdint>

namespace Gui {

class GenericContainer;
class Label;
class Window;

// One page of the log console: a text that only grows at its end, shown in
// a scrolling window. Only the newest text is kept (cut at a line start), and
// the label is laid out once when the page is drawn, not on every append, so
// a chatty producer costs a copy of its text and nothing more.
class LogDump : public Bin {
public:
    // The most text a page keeps.
    static constexpr uint32_t kKeptBytes = 64 * 1024;
    // How far past the kept size an append may run before the oldest text
    // is dropped: a burst of short lines then moves the kept text once per
    // this much, not once per line. Reading or laying out trims at once.
    static constexpr uint32_t kTrimSlack = 16 * 1024;

    ~LogDump() override;
    static RefPtr<LogDump> create();

    void append(const StringA& text);
    void append(std::string_view text);
    // Empties the page (laid out when next drawn).
    void clear() override;
    // Keeps the scroller one unit inside the holder.
    virtual void fitScroller();
    // Lays the label out again when text came since the last time; drawing
    // calls it.
    void layoutText();

    const StringA& text() const noexcept
    {
        trimFront();
        return buffer;
    }
    Label* textLabel() const noexcept { return label.Get(); }
    Window* scroller() const noexcept { return window.Get(); }
    GenericContainer* holderContainer() const noexcept { return holder.Get(); }

    void render(Renderer& renderer) override;
    void init() override;

protected:
    LogDump() = default;

private:
    // Drops the oldest text beyond the kept size, up to a line start.
    void trimFront() const noexcept;

    // The label shows this string; the page rewrites it in place.
    // Mutable: reading the text drops what lies past the kept size first.
    mutable StringA buffer;
    RefPtr<Label> label;
    RefPtr<GenericContainer> holder;
    RefPtr<Window> window;
    sigc::connection holderWatch;
    bool textStale = false;
};

} // namespace Gui
