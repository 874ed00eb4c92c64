#pragma once
// Answers the next modal dialog of a test: polls for the active modal widget
// and, once it is there, hands it to the answer, which must close it.
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class ModalAnswer {
public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalAnswer(Answer answer, int timeoutMs = 10000) : FState(std::make_shared<State>())
    {
        FState->answer = std::move(answer);
        FState->timer.setInterval(5);
        FState->clock.start();
        std::weak_ptr<State> weak = FState;
        QObject::connect(&FState->timer, &QTimer::timeout, [weak, timeoutMs] {
            const auto state = weak.lock();
            if (!state)
                return;
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal->isVisible()) {
                state->timer.stop();
                state->seen = true;
                state->dialog = modal;
                state->answer(modal);
            } else if (state->clock.elapsed() > timeoutMs) {
                state->timer.stop();
            }
        });
        FState->timer.start();
    }

    ~ModalAnswer() { FState->timer.stop(); }

    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    // Whether a modal dialog appeared and was answered.
    bool Seen() const { return FState->seen; }
    QWidget* Dialog() const { return FState->dialog; }

private:
    struct State {
        Answer answer;
        QTimer timer;
        QElapsedTimer clock;
        bool seen = false;
        QPointer<QWidget> dialog;
    };
    std::shared_ptr<State> FState;
};
