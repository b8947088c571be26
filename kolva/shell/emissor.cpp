/*
 * Starts the outside fiscal emitter at the configured path, unless a process "gw.exe" is already
 * running or the path names no existing file.
 */
#include "kolva/shell/emissor.h"
#include <QFileInfo>

namespace kolva::shell {

bool IniciaEmissorFiscal(const QString& caminho, const std::vector<sys::ProcessInfo>& processos) {
    if (sys::processRunning(processos, QString::fromLatin1(EmissorFiscalProcesso)))
        return false;
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        return false;
    return sys::startProgram(caminho);
}

} // namespace kolva::shell
