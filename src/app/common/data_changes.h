// The data store's changes as one Qt signal: the core's change hook, bridged to the windows.
#pragma once

#include <QObject>
#include <atomic>

class DataChanges : public QObject {
    Q_OBJECT

public:
    // Hears the data store's changes while it lives; the newest of several hears them alone.
    explicit DataChanges(QObject* parent = nullptr);
    ~DataChanges() override;
    DataChanges(const DataChanges&) = delete;
    DataChanges& operator=(const DataChanges&) = delete;

signals:
    // The data changed: emitted once by the event loop after the operations that changed it,
    // however many they were, so that no screen reloads in the middle of an action; while a
    // dialog is open, once it has closed. Changes heard on other threads come here too.
    void changed();

private:
    // On the thread of the change.
    void _heard();
    void _deliver();

    std::atomic<bool> pending_ = false;
};
