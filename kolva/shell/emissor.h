#pragma once
#include "kolva/platform/system/process.h"
#include <QString>
#include <vector>

namespace kolva::shell {

// The process name of the outside fiscal emitter.
inline constexpr const char* EmissorFiscalProcesso = "gw.exe";

// Starts the fiscal emitter named by CAMINHOCUPOMFISCAL when that file exists and no process
// "gw.exe" runs (whatever program the setting names). Answers whether it was started; a
// failure to start is silent.
bool IniciaEmissorFiscal(const QString& caminho, const std::vector<sys::ProcessInfo>& processos);

} // namespace kolva::shell
