#include "app/common/team_status.h"

#include "core/store/data_store.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {
constexpr int LOOK_MS = 3000;
} // namespace

TeamStatus::TeamStatus(store::DataStore& store, QWidget* parent) : QLabel(parent), store_(store) {
    setObjectName("teamStatus");
    auto* timer = new QTimer(this);
    timer->setInterval(LOOK_MS);
    connect(timer, &QTimer::timeout, this, &TeamStatus::_look);
    timer->start();
    _look();
}

TeamStatus::~TeamStatus() {
    if (look_) {
        look_->wait();
        delete look_;
    }
}

void TeamStatus::_look() {
    if (look_) {
        return;
    }
    auto answers = std::make_shared<std::atomic<bool>>(false);
    look_ = QThread::create([&store = store_, answers] { *answers = store.server_answers(); });
    connect(look_, &QThread::finished, this, [this, answers] {
        look_->deleteLater();
        look_ = nullptr;
        _show(*answers);
    });
    look_->start();
}

void TeamStatus::_show(bool answers) {
    setText(answers ? QStringLiteral("Team: verbunden") : QStringLiteral("Team: getrennt"));
    setAccessibleName(text());
}
