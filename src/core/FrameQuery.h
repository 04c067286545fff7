#pragma once
// A signal that asks for a value, for queries made every frame. Its emission
// answers as sigc's does with its default accumulator (the value of the last
// slot that runs, a value-initialised one when none runs) without the marker
// node sigc's emission inserts into the slot list, a heap allocation each
// time.

#include <sigc++/sigc++.h>

#include <iterator>

template <class T_signature>
class FrameQuery;

template <class T_return, class... T_args>
class FrameQuery<T_return(T_args...)> : public sigc::signal<T_return(T_args...)> {
public:
    T_return Emit(sigc::type_trait_take_t<T_args>... args) const
    {
        using Call = T_return (*)(sigc::internal::slot_rep*, sigc::type_trait_take_t<T_args>...);
        sigc::internal::signal_impl* pImpl = this->impl();
        if (!pImpl || pImpl->slots_.empty())
            return T_return();
        // Holding the emission defers the erasing of slots disconnected by a
        // slot, so the iterators stay valid while the slots run.
        const sigc::internal::signal_exec exec(pImpl);
        const auto last = std::prev(pImpl->slots_.end());
        T_return result = T_return();
        for (auto it = pImpl->slots_.begin();; ++it) {
            if (!it->empty() && !it->blocked())
                result = (sigc::internal::function_pointer_cast<Call>(it->rep_->call_))(it->rep_, args...);
            if (it == last)
                break;
        }
        return result;
    }
};
