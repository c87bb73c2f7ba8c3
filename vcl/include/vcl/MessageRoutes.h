#pragma once
// A control's Dispatch as a table: each line names a message and the handler it goes to; the
// handler's typed view of the message (TWMMouse, TWMKey, ...) is built from the handler's own
// parameter type. A class routes a message of its own by adding a line to its table.
#include "vcl/Messages.h"

#include <type_traits>

template <class TTarget> struct TMessageRoute {
    UINT Msg;
    void (*Deliver)(TTarget& Target, TMessage& Message);
};

namespace message_routes {

template <class THandler> struct THandlerOf;
template <class TClass, class TView> struct THandlerOf<void (TClass::*)(TView&)> {
    using Class = TClass;
    using View = TView;
};

template <class TTarget, auto Handler> void Deliver(TTarget& Target, TMessage& Message) {
    using View = typename THandlerOf<decltype(Handler)>::View;
    if constexpr (std::is_same_v<View, TMessage>) {
        (Target.*Handler)(Message);
    } else {
        View V(Message);
        (Target.*Handler)(V);
    }
}

} // namespace message_routes

// The line of a table for TTarget: Msg goes to Handler, a member of TTarget or of a base. The
// member is named where the table is written, so a protected handler is routed from inside its
// class.
template <class TTarget, auto Handler> constexpr TMessageRoute<TTarget> Route(UINT Msg) {
    return {Msg, &message_routes::Deliver<TTarget, Handler>};
}

// Hands Message to the handler its table names; false when the table has no line for it.
template <class TTarget, std::size_t N>
bool DeliverByRoute(const TMessageRoute<TTarget> (&Routes)[N], TTarget& Target, TMessage& Message) {
    for (const auto& R : Routes)
        if (R.Msg == Message.Msg) {
            R.Deliver(Target, Message);
            return true;
        }
    return false;
}
