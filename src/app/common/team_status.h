// "Team: verbunden" or "Team: getrennt" in the status bar, following the team's server: a look
// every few seconds on a thread of its own, so that a server that does not answer never holds
// up the window.
#pragma once

#include <QLabel>

class QThread;

namespace store {
class DataStore;
}

class TeamStatus : public QLabel {
    Q_OBJECT

public:
    explicit TeamStatus(store::DataStore& store, QWidget* parent = nullptr);
    // Waits for a look under way.
    ~TeamStatus() override;

private:
    void _look();
    void _show(bool answers);

    store::DataStore& store_;
    QThread* look_ = nullptr;
};
