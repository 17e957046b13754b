#include "app/Program.h"

#include "app/StartupSequence.h"
#include "app/TerminationWatch.h"

#include "assets/pictures/Pictures.h"
#include "data/Connection.h"
#include "data/FormatSettings.h"
#include "forms/paciente/untPaciente.h"
#include "forms/paciente/store/PatientStore.h"
#include "toolkit/Application.h"
#include "toolkit/ErrorReport.h"
#include "toolkit/Fonts.h"

#include <QIcon>
#include <QLocale>

namespace vorlu::app {

namespace {

char localeDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.front().unicode() < 0x80)
        return static_cast<char>(point.front().unicode());
    return '.';
}

// The start-up sequence over the record screen, owned by the screen.
class RecordScreenStartup final : public QObject, private StartupScreen {
public:
    explicit RecordScreenStartup(forms::TfrmPaciente& screen)
        : QObject(&screen)
        , screen_(screen)
    {
        screen.setShowHandler([this] {
            sequence_.run();
            // The embedded engine puts its own SIGTERM/SIGINT handler in place at its first
            // attach: it keeps ours in a chain, but also shuts every attachment down from a
            // thread of its own, under the screen's feet. From here on only ours runs, and the
            // program closes its connection itself.
            retakeTerminationSignals();
        });
    }

    StartupSequence& sequence() { return sequence_; }

private:
    data::Connection& database() override { return screen_.BancoDeDados; }
    data::Query& clockQuery() override { return screen_.store().qryAuxiliar; }
    void setServerDate(data::DateTime date) override { screen_.DataServidor = date; }

    forms::TfrmPaciente& screen_;
    StartupSequence sequence_{*this};
};

} // namespace

StartupSequence& startupSequenceOf(forms::TfrmPaciente& screen)
{
    for (QObject* child : screen.children()) {
        if (auto* startup = dynamic_cast<RecordScreenStartup*>(child))
            return startup->sequence();
    }
    return (new RecordScreenStartup(screen))->sequence();
}

forms::TfrmPaciente* prepareProgram(toolkit::VorluApplication& application)
{
    data::setDecimalSeparator(localeDecimalSeparator());
    toolkit::installFontSubstitutes();
    QApplication::setWindowIcon(QIcon(assets::picturePath(assets::kProgramIcon)));
    toolkit::VorluApplication::setTitle(kApplicationTitle);
    forms::TfrmPaciente* screen = forms::frmPaciente.create();
    startupSequenceOf(*screen);
    application.setMainForm(screen);
    return screen;
}

int runProgram(const char* executable)
{
    // The program takes no command line: Qt sees only the program's own name.
    int argc = 1;
    char* argv[] = {const_cast<char*>(executable), nullptr};
    // Last of all, once every form and its connection is gone: the embedded engine puts
    // everything on disk and stops its threads before the process ends.
    struct ClientShutdown {
        ~ClientShutdown() { data::shutdownDatabaseClient(); }
    } shutdownAtExit;
    toolkit::VorluApplication application(argc, argv);
    TerminationWatch terminationWatch;
    try {
        prepareProgram(application);
    } catch (...) {
        // Without its main window the program has nothing to run.
        toolkit::HandleException();
        return 1;
    }
    return terminationWatch.exitCode(application.Run());
}

} // namespace vorlu::app
