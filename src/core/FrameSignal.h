#pragma once
// A signal for every frame or simulation step. Its emission calls the slots
// as sigc's does (slots blocked or disconnected meanwhile are skipped, slots
// connected meanwhile wait for the next emission) without the marker node
// sigc's emission inserts into the slot list, a heap allocation each time.

#include <sigc++/sigc++.h>

#include <iterator>

template <class T_signature>
class FrameSignal;

template <class... T_args>
class FrameSignal<void(T_args...)> : public sigc::signal<void(T_args...)> {
public:
    void Emit(sigc::type_trait_take_t<T_args>... args) const
    {
        using Call = void (*)(sigc::internal::slot_rep*, sigc::type_trait_take_t<T_args>...);
        sigc::internal::signal_impl* pImpl = this->impl();
        if (!pImpl || pImpl->slots_.empty())
            return;
        // Holding the emission defers the erasing of disconnected slots, so
        // the iterators stay valid while the slots run.
        const sigc::internal::signal_exec exec(pImpl);
        const auto last = std::prev(pImpl->slots_.end());
        for (auto it = pImpl->slots_.begin();; ++it) {
            if (!it->empty() && !it->blocked())
                (sigc::internal::function_pointer_cast<Call>(it->rep_->call_))(it->rep_, args...);
            if (it == last)
                break;
        }
    }
};
