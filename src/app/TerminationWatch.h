#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace vorlu::app {

// Ends the program when SIGTERM, SIGINT or SIGHUP arrives (a logout, a service manager, kill,
// Ctrl+C, a closed terminal), as if its main window were freed: the event loop and any modal
// wait stop, every form is freed (an edit in progress is dropped, its transaction rolled back;
// no question is asked, since nobody is there to answer it at logout). On Windows it watches
// nothing.
class TerminationWatch final : public QObject {
public:
    explicit TerminationWatch(QObject* parent = nullptr);
    ~TerminationWatch() override;

    // The first termination signal that arrived; 0 while none has.
    int signal() const { return signal_; }

    // The program's exit code: 128 + the signal's number after one, `normal` otherwise.
    int exitCode(int normal) const { return signal_ != 0 ? 128 + signal_ : normal; }

private:
    void takeSignals();

    std::unique_ptr<QSocketNotifier> notifier_;
    int signal_ = 0;
};

// Puts the watch's handlers back over those the database engine installs when it is first
// used; does nothing when no watch was made.
void retakeTerminationSignals();

} // namespace vorlu::app
