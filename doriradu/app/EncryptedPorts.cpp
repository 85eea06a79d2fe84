/*
 * Turns the certificate pair in the data folder into a TLS context for the server or a printed
 * fingerprint. The start and the printing first have a missing pair made, while the reload reads
 * just what is there. A failure travels as text in error, which ends up among the start's lines,
 * in the event log or on standard error.
 */
#include "doriradu/app/EncryptedPorts.h"

#include <QFile>

#include <cstdio>

#include "doriradu/core/DoriraduCore.h"
#include "doriradu/core/EventLog.h"
#include "doriradu/net/EpollHost.h"

namespace tovalo::doriradu {
namespace {

TlsFiles FilesIn(const QString& dataDir) {
  return TlsFilesIn(QFile::encodeName(dataDir).toStdString());
}

}  // namespace

std::string FingerprintLine(const std::string& fingerprint) {
  return "TLS certificate fingerprint: " + fingerprint;
}

EncryptedPortsStart LoadEncryptedPorts(const QString& dataDir, const QString& computerName) {
  EncryptedPortsStart start;
  const TlsFiles files = FilesIn(dataDir);
  bool created = false;
  std::string error;
  // Loading is tried only once the pair is in place; otherwise the context stays null and error
  // keeps the first reason.
  if (EnsureCertificate(files, computerName.toStdString(), created, error))
    start.context = TlsContext::Load(files, error);
  if (!start.context) {
    start.lines.push_back("The TLS ports stay closed, no usable certificate: " + error);
    return start;
  }
  if (created) start.lines.push_back("Made a self-signed TLS certificate in " + files.cert);
  start.lines.push_back(FingerprintLine(start.context->fingerprint()));
  return start;
}

void ReloadEncryptedPorts(const QString& dataDir, EpollHost& host, DoriraduCore& core) {
  std::string error;
  std::shared_ptr<TlsContext> context = TlsContext::Load(FilesIn(dataDir), error);
  if (!context) {
    core.eventLog().LogEvent("The TLS certificate was not reloaded, the one in use stays: " +
                             error);
    return;
  }
  // Taken before the move below, which leaves context empty.
  const std::string fingerprint = context->fingerprint();
  host.SetTlsContext(std::move(context));
  core.eventLog().LogEvent("Reloaded the TLS certificate; " + FingerprintLine(fingerprint));
  core.SetFingerprint(fingerprint);
  // Comes after SetTlsContext, so the host already has the new context when the ports open.
  core.OpenEncryptedPorts();
}

int PrintFingerprint(const QString& dataDir, const QString& computerName, const char* program) {
  const TlsFiles files = FilesIn(dataDir);
  bool created = false;
  std::string error;
  std::string fingerprint;
  if (EnsureCertificate(files, computerName.toStdString(), created, error))
    fingerprint = CertificateFingerprint(files.cert, error);
  if (fingerprint.empty()) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 1;
  }
  std::printf("%s\n", fingerprint.c_str());
  // printf may only fill a buffer, so the flush is what shows a failed write, such as on a full
  // disk.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tovalo::doriradu
