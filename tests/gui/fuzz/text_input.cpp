// Feeds arbitrary key codes, caret positions, limits and modes to the edit
// box and the entry, each holding the focus in turn. Five bytes make one
// step: an operation and a 32-bit value. Whatever comes, the edit box's
// caret stays on the text or hidden and its display matches its text, and
// the entry's caret stays on its text.
#include "core/Logger.h"
#include "gui/EditBox.h"
#include "gui/Entry.h"
#include "gui/GuiSignals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The focus holder as the framework keeps it.
Gui::Widget* g_pFocused = nullptr;

void RequestFocus(Gui::Widget* pWidget)
{
    if (pWidget == g_pFocused)
        return;
    if (Gui::Widget* pOld = g_pFocused)
        pOld->send(Gui::WidgetEvent::LooseFocus);
    g_pFocused = pWidget;
    if (pWidget)
        pWidget->send(Gui::WidgetEvent::TakeFocus);
}

void Check(const Gui::EditBox& box, const Gui::Entry& entry)
{
    const uint32_t caret = box.getCaretPos();
    const uint32_t length = box.getText().GetLength();
    if ((caret > length && caret != Gui::EditBox::kNoCaret) || box.getDisplayText().GetLength() != length)
        std::abort();
    if (entry.getCaretPos() < 0 || uint32_t(entry.getCaretPos()) > entry.getText().GetLength())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_bReady = [] {
        Logger::Instance().SetThreshold(Logger::Critical);
        Gui::focusRequest().connect(&RequestFocus);
        Gui::focusQuery().connect([](Gui::Widget* pWidget) { return pWidget && pWidget == g_pFocused; });
        return true;
    }();
    (void)s_bReady;
    RefPtr<Gui::EditBox> box = Gui::EditBox::create();
    RefPtr<Gui::Entry> entry = Gui::Entry::create();
    box->send(Gui::WidgetEvent::LButtonPress);
    for (; size >= 5; data += 5, size -= 5) {
        uint32_t value;
        std::memcpy(&value, data + 1, sizeof(value));
        switch (data[0] % 10) {
        case 0: box->sendKeyPress(value); break;
        case 1: entry->sendKeyPress(value); break;
        case 2: box->setCaretPos(value); break;
        case 3: entry->setCaretPos(int32_t(value)); break;
        case 4: box->setMaxCharCount(value % 64 == 63 ? value : value % 64); break;
        case 5: box->setPasswordMode(value & 1); break;
        case 6: box->setAcceptableSymbols(StringA(reinterpret_cast<const char*>(data + 1), value & 3), value & 4); break;
        case 7: box->setText(StringA(reinterpret_cast<const char*>(data + 1), value & 3), value >> 8); break;
        case 8: (value & 1 ? static_cast<Gui::Widget&>(*entry) : *box).send(Gui::WidgetEvent::LButtonPress); break;
        default: RequestFocus(nullptr); break;
        }
        Check(*box, *entry);
    }
    RequestFocus(nullptr);
    return 0;
}
