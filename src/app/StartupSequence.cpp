#include "app/StartupSequence.h"

#include "data/ServerClock.h"
#include "forms/startup/untBD.h"
#include "data/Connection.h"
#include "forms/startup/untSplash.h"
#include "settings/Registro.h"
#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"

#include <QLabel>
#include <QLineEdit>

#include <thread>

namespace vorlu::app {

using forms::frmBD;
using forms::frmSplash;

void sleepWithoutMessages(std::chrono::milliseconds duration)
{
    if (duration.count() > 0)
        std::this_thread::sleep_for(duration);
}

StartupSequence::StartupSequence(StartupScreen& screen)
    : screen_(screen)
{
}

void StartupSequence::run()
{
    // Outside the attempt: a location stored with another type goes to the general error
    // report, and the screen is shown without a connection. An unreadable settings file is
    // moved aside once, and the start goes on as the first one.
    const settings::StartupLocation read = settings::readStartupLocation();
    if (read.setAside) {
        toolkit::MessageDlg(QStringLiteral("O arquivo de configurações não pôde ser lido e foi guardado como %1. "
                                           "Informe novamente o caminho do Banco de Dados.")
                                .arg(QString::fromStdString(read.setAside->string())),
                            toolkit::mtWarning, toolkit::mbOK);
    }
    const std::string& location = read.location;
    screen_.database().setConnected(false);
    screen_.database().setDatabaseName(location);
    if (!attempt())
        failureRoad(location);
}

bool StartupSequence::attempt()
{
    try {
        screen_.database().open();
        screen_.setServerDate(data::readServerClock(screen_.clockQuery()));
        frmSplash.ensure();
        frmSplash->show();
        frmSplash->lblStatus->setText(QStringLiteral("Conectando ao Banco de Dados..."));
        frmSplash->lblStatus->adjustSize();
        toolkit::VorluApplication::ProcessMessages();
        if (pause_)
            pause_(splashPause_);
        else
            sleepWithoutMessages(splashPause_);
        frmSplash->close();
        return true;
    } catch (...) {
        // Whatever failed, the failure's own text is not shown.
        return false;
    }
}

void StartupSequence::failureRoad(const std::string& location)
{
    // A splash that was created before the failure goes away with the attempt.
    if (frmSplash)
        frmSplash->close();
    frmBD.ensure();
    frmBD->txtCaminho->setText(QString::fromStdString(location));
    if (frmBD->ShowModal() != toolkit::mrYes) {
        endProgram();
        return;
    }
    const std::string confirmed = frmBD->txtCaminho->text().toStdString();
    // Not protected: an error from here on goes to the general error report and the road stops.
    settings::GravaRegistro(settings::kSettingsKey, true, settings::kDatabaseLocationValue, confirmed);
    // The attempt may have failed after connecting (the clock or the splash); a connected
    // component refuses a new location.
    screen_.database().setConnected(false);
    screen_.database().setDatabaseName(confirmed);
    screen_.database().open();
    toolkit::MessageDlg(
        QStringLiteral("O caminho do Banco de Dados foi Configurado com Sucesso, entre novamente no Programa para Utilizá-lo"),
        toolkit::mtWarning, toolkit::mbOK);
    endProgram();
}

void StartupSequence::endProgram()
{
    if (terminate_)
        terminate_();
    else
        toolkit::VorluApplication::Terminate();
}

} // namespace vorlu::app
