#pragma once
// A widget made when it is first used rather than at start-up: the dialogs
// that the first window does not show cost nothing until they are wanted.
// The holder stands for the pointer to the widget (->, conversion to T*) and
// makes it with its maker at the first such use; Made() tells whether that
// has happened, without making it. The maker gives the widget its Qt parent,
// which owns it; Destroy() deletes it before that.
#include <QPointer>

#include <functional>
#include <utility>

template <class T>
class TMadeOnFirstUse {
public:
    using TMaker = std::function<T*()>;

    TMadeOnFirstUse() = default;
    explicit TMadeOnFirstUse(TMaker maker) : FMaker(std::move(maker)) {}
    TMadeOnFirstUse(const TMadeOnFirstUse&) = delete;
    TMadeOnFirstUse& operator=(const TMadeOnFirstUse&) = delete;

    // The maker of the widget from now on (made ones stay).
    void SetMaker(TMaker maker) { FMaker = std::move(maker); }

    // The widget, made now if it was not yet; null while there is no maker.
    T* Get() const
    {
        if (FWidget.isNull() && FMaker)
            FWidget = FMaker();
        return FWidget.data();
    }
    T* operator->() const { return Get(); }
    operator T*() const { return Get(); }

    bool Made() const { return !FWidget.isNull(); }

    // Deletes the widget if it was made; the next use makes a new one.
    void Destroy()
    {
        delete FWidget.data();
        FWidget.clear();
    }

private:
    TMaker FMaker;
    mutable QPointer<T> FWidget;
};
