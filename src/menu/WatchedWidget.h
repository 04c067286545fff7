#pragma once
#include "gui/Widget.h"

#include <sigc++/trackable.h>

namespace Gui {

// A non-owning pointer to a widget that empties itself when the widget is
// destroyed: it never keeps a widget alive and never points at a freed one.
// It watches through the widget's trackable base, so it needs nothing of the
// widget class; its own end stops the watch.
template <class T>
class WatchedWidget {
public:
    WatchedWidget() noexcept = default;
    WatchedWidget(const WatchedWidget&) = delete;
    WatchedWidget& operator=(const WatchedWidget&) = delete;
    ~WatchedWidget() { unwatch(); }

    T* get() const noexcept { return m_pWidget; }
    T* operator->() const noexcept { return m_pWidget; }
    explicit operator bool() const noexcept { return m_pWidget != nullptr; }

    void set(T* pWidget)
    {
        if (pWidget == m_pWidget)
            return;
        unwatch();
        m_pWidget = pWidget;
        if (m_pWidget)
            asTrackable(m_pWidget)->add_destroy_notify_callback(this, &WatchedWidget::onDestroyed);
    }
    void reset() { set(nullptr); }

    // Whether a widget can be held here: of this class or one derived from it.
    static T* accept(Widget* pWidget) noexcept { return dynamic_cast<T*>(pWidget); }

private:
    static const sigc::trackable* asTrackable(const T* pWidget) noexcept { return pWidget; }
    void unwatch()
    {
        if (m_pWidget)
            asTrackable(m_pWidget)->remove_destroy_notify_callback(this);
        m_pWidget = nullptr;
    }
    // Called from the widget's trackable base as it is destroyed.
    static void* onDestroyed(void* pData)
    {
        static_cast<WatchedWidget*>(pData)->m_pWidget = nullptr;
        return nullptr;
    }

    T* m_pWidget = nullptr;
};

} // namespace Gui
