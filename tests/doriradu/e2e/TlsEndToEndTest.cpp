// The encrypted ports of the real program: --print-fingerprint, a plain and a TLS client
// messaging each other, SIGHUP with a good and a broken pair, a pair unusable at start,
// PlainPorts False, and --manager-address for both manager ports.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>

#include "DataFolder.h"
#include "DoriraduProcess.h"
#include "RawClient.h"
#include "TlsClient.h"
#include "common/ini/IniTab.h"
#include "common/wire/ClientMessages.h"
#include "common/wire/ManagerMessages.h"
#include "common/wire/Record.h"
#include "tovalo2/BuildSettings.h"

namespace tovalo::doriradu::testing {
namespace {

// These tests run the real program, either as a one-shot command that prints its fingerprint or as
// a server reached through plain and TLS clients. The fixture only writes the config and creates
// the process object; each test starts the server itself, after putting certificate files or
// settings in place. Fingerprints tie the steps together: the printed one, the logged one and the
// one a client sees in its handshake are compared to tell which pair is in use.
constexpr std::string_view kTime = "2024/03/05 09:59:00";
// 31 pairs with a colon plus a last one without: 32 bytes in upper-case hex, 95 characters.
const QRegularExpression kFingerprint("^([0-9A-F]{2}:){31}[0-9A-F]{2}$");

struct Printed {
  // Stays -1 when the process did not start or finish in time, so it cannot be mistaken for a
  // success.
  int exitCode = -1;
  QString out, errors;
};

// --print-fingerprint on a folder, without a display.
Printed PrintFingerprint(const QString& dataDir) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // With these three variables gone, Qt finds no display and no platform choice in the
  // environment, so the option has to work without a screen.
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  process.setProcessEnvironment(environment);
  process.start(TOVALO2_DORIRADU_BINARY, {"--data-dir", dataDir, "--print-fingerprint"});
  // On this early return the QProcess destructor kills a process that is still running.
  if (!process.waitForFinished(DoriraduProcess::kWaitMs)) return {};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// The fingerprint a folder's certificate has, made there when missing.
QString FingerprintOf(const QString& dataDir) { return PrintFingerprint(dataDir).out.trimmed(); }

class TlsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.WriteConfig({{"alice", "Alice"}, {"bob", "Bobby"}});
    // Not started yet, because several tests must change the folder first.
    server = std::make_unique<DoriraduProcess>(folder.path());
  }

  std::unique_ptr<TlsClient> LogInOverTls(std::string_view login, std::string_view station) {
    auto client = std::make_unique<TlsClient>();
    EXPECT_TRUE(client->Connect(folder.clientTlsPort()));
    const auto identify = client->NextRecord();
    EXPECT_TRUE(identify && identify->isCommand("identify"));
    client->Send(wire::BuildIam(login, station));
    const auto answer = client->NextAnswer();
    EXPECT_TRUE(answer && answer->isCommand("accepted")) << (answer ? Describe(*answer) : "");
    return client;
  }

  std::unique_ptr<RawClient> LogInPlain(std::string_view login, std::string_view station) {
    auto client = std::make_unique<RawClient>();
    EXPECT_TRUE(client->Connect(folder.clientPort()));
    EXPECT_TRUE(client->NextRecord().has_value());
    client->Send(wire::BuildIam(login, station));
    const auto answer = client->NextAnswer();
    EXPECT_TRUE(answer && answer->isCommand("accepted"));
    return client;
  }

  // A template because the plain and the TLS client are separate types that both offer NextRecord.
  // As it drops what it skips, calls must follow the order in which the records arrive.
  template <typename Client>
  static std::optional<wire::Record> Next(Client& client, std::string_view command) {
    for (;;) {
      auto record = client.NextRecord();
      if (!record || record->isCommand(command)) return record;
    }
  }

  // The fingerprint of a freshly made pair, its files copied over the server's.
  QString ReplacePair() {
    // Removed with its contents when the function returns, so the pair has to be copied out before
    // that.
    QTemporaryDir other;
    const QString fingerprint = FingerprintOf(other.path());
    for (const char* name : {"tls/cert.pem", "tls/key.pem"}) {
      // QFile::copy refuses to overwrite an existing file, so the old one goes first.
      QFile::remove(folder.File(name));
      EXPECT_TRUE(QFile::copy(QDir(other.path()).filePath(name), folder.File(name)));
    }
    return fingerprint;
  }

  DataFolder folder;
  std::unique_ptr<DoriraduProcess> server;
};

TEST_F(TlsEndToEnd, PrintFingerprintMakesTheCertificateOnceAndPrintsOnlyItsFingerprint) {
  const Printed first = PrintFingerprint(folder.path());
  EXPECT_EQ(first.exitCode, 0) << first.errors.toStdString();
  ASSERT_TRUE(first.out.endsWith('\n'));
  EXPECT_EQ(first.out.count('\n'), 1) << "the only line";
  const QString fingerprint = first.out.trimmed();
  EXPECT_TRUE(kFingerprint.match(fingerprint).hasMatch()) << fingerprint.toStdString();
  struct stat tls {
  }, key{};
  ASSERT_EQ(::stat(QFile::encodeName(folder.File("tls")).constData(), &tls), 0);
  ASSERT_EQ(::stat(QFile::encodeName(folder.File("tls/key.pem")).constData(), &key), 0);
  EXPECT_EQ(tls.st_mode & 0777, 0700u);
  EXPECT_EQ(key.st_mode & 0777, 0600u);
  EXPECT_FALSE(QFile::exists(folder.File("Doriradu.log"))) << "no server started";

  // While a Doriradu runs on the folder: the same certificate, the one its port shows.
  ASSERT_TRUE(server->StartAndWaitReady());
  EXPECT_TRUE(server->FindLine("TLS certificate fingerprint: " + fingerprint).has_value());
  const Printed again = PrintFingerprint(folder.path());
  EXPECT_EQ(again.exitCode, 0);
  EXPECT_EQ(again.out.trimmed(), fingerprint);
  TlsClient client;
  ASSERT_TRUE(client.Connect(folder.clientTlsPort()));
  EXPECT_EQ(QString::fromStdString(client.PeerFingerprint()), fingerprint);
}

TEST_F(TlsEndToEnd, FirstStartMakesTheCertificateAndShowsTheTlsPort) {
  ASSERT_TRUE(server->StartAndWaitReady());
  EXPECT_TRUE(server->WaitForLine("Made a self-signed TLS certificate in "));
  const auto line = server->FindLine(" - TLS certificate fingerprint: ");
  ASSERT_TRUE(line.has_value());
  // The separator is a colon with a space. The fingerprint's own colons have no space after them,
  // so everything from section 1 on is the whole fingerprint.
  EXPECT_TRUE(kFingerprint.match(line->section(": ", 1)).hasMatch()) << line->toStdString();
  const auto usingLine = server->FindLine(" - Using: ");
  ASSERT_TRUE(usingLine.has_value());
  // Checking the end of the line also fixes what is absent: with the TLS ports closed the same
  // line ends after the plain port.
  EXPECT_TRUE(usingLine->endsWith(
      QString(" (Port %1, TLS port %2)").arg(folder.clientPort()).arg(folder.clientTlsPort())));
}

TEST_F(TlsEndToEnd, PlainAndTlsClientsMessageEachOther) {
  ASSERT_TRUE(server->StartAndWaitReady());
  auto alice = LogInPlain("alice", "WS-A");
  auto bob = LogInOverTls("bob", "WS-B");

  alice->Send(wire::BuildMessage(kTime, "Over TLS?", {"Bobby"}));
  const auto atBob = Next(*bob, "message");
  ASSERT_TRUE(atBob.has_value());
  EXPECT_EQ(atBob->fields,
            (std::vector<std::string>{"message", "Alice", "Over TLS?", std::string(kTime)}));
  bob->Send(wire::BuildReceived("Bobby", "Alice"));
  const auto receipt = Next(*alice, "received");
  ASSERT_TRUE(receipt.has_value());
  EXPECT_EQ(receipt->field(1), "Bobby");

  // The other direction: a message that enters over TLS and leaves over the plain port.
  bob->Send(wire::BuildMessage(kTime, "Yes, encrypted", {"Alice"}));
  const auto atAlice = Next(*alice, "message");
  ASSERT_TRUE(atAlice.has_value());
  EXPECT_EQ(atAlice->field(2), "Yes, encrypted");
}

// Unencrypted bytes on the encrypted port: each failed handshake is a line the peer caused,
// logged within the limit of lines per source; the rest are counted, and summed up at stop.
TEST_F(TlsEndToEnd, FailedHandshakesAreLoggedWithinTheLimitPerSource) {
  ASSERT_TRUE(server->StartAndWaitReady());
  constexpr int kTries = 30;
  const std::string plain = wire::BuildIam("alice", "WS-A");
  for (int i = 0; i < kTries; ++i) {
    RawClient client;
    ASSERT_TRUE(client.Connect(folder.clientTlsPort()));
    client.Send(plain);
    EXPECT_TRUE(client.WaitForClose());
  }
  ASSERT_TRUE(server->SendSignal(SIGTERM));
  ASSERT_TRUE(server->WaitForExit());
  const QString prefix = "The TLS handshake with 127.0.0.1 failed: ";
  int logged = 0, summed = 0;
  const QRegularExpression summary(R"((\d+) more lines from 127\.0\.0\.1 were not logged)");
  for (const QString& line : server->lines()) {
    if (const int at = line.indexOf(prefix); at >= 0) {
      ++logged;
      EXPECT_GT(line.size(), at + prefix.size()) << "with OpenSSL's reason";
    }
    if (const auto match = summary.match(line); match.hasMatch())
      summed += match.captured(1).toInt();
  }
  EXPECT_GE(logged, 1);
  EXPECT_EQ(logged + summed, kTries);
}

// SIGHUP: a good pair serves new connections while the old ones go on; a broken one is
// refused with its reason and the pair in use stays.
TEST_F(TlsEndToEnd, SighupReloadsAGoodPairAndKeepsTheOldOneForABrokenPair) {
  ASSERT_TRUE(server->StartAndWaitReady());
  auto alice = LogInOverTls("alice", "WS-A");
  const std::string first = alice->PeerFingerprint();

  const QString second = ReplacePair();
  // Were both fingerprints equal, the later checks could not tell a reload from no reload.
  ASSERT_NE(second.toStdString(), first);
  ASSERT_TRUE(server->SendSignal(SIGHUP));
  // A signal is handled at some later moment. Connecting before this line appears could still meet
  // the first certificate.
  ASSERT_TRUE(
      server->WaitForLine("Reloaded the TLS certificate; TLS certificate fingerprint: " + second));
  auto bob = LogInOverTls("bob", "WS-B");
  EXPECT_EQ(QString::fromStdString(bob->PeerFingerprint()), second);
  alice->Send(wire::BuildMessage(kTime, "still here", {"Bobby"}));
  const auto atBob = Next(*bob, "message");
  ASSERT_TRUE(atBob.has_value()) << "the connection from before the reload goes on";
  EXPECT_EQ(atBob->field(2), "still here");

  QFile key(folder.File("tls/key.pem"));
  // Only the key is spoiled; the certificate file is still the valid second one. The reload must
  // therefore fail on the pair as a whole.
  ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
  key.write("not a key\n");
  key.close();
  ASSERT_TRUE(server->SendSignal(SIGHUP));
  ASSERT_TRUE(server->WaitForLine("The TLS certificate was not reloaded, the one in use stays: "));
  TlsClient third;
  ASSERT_TRUE(third.Connect(folder.clientTlsPort()));
  // The pair in use is the second, from the last successful reload, not the one the server started
  // with.
  EXPECT_EQ(QString::fromStdString(third.PeerFingerprint()), second);
  EXPECT_TRUE(server->running());
}

TEST_F(TlsEndToEnd, UnusablePairAtStartLeavesTheTlsPortsClosedAndThePlainOnesWorking) {
  // The server has not run yet, so the folder for the bad files must be made here.
  ASSERT_TRUE(QDir(folder.path()).mkpath("tls"));
  for (const char* name : {"tls/cert.pem", "tls/key.pem"}) {
    QFile file(folder.File(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("garbage\n");
  }
  ASSERT_TRUE(server->StartAndWaitReady());
  const auto line = server->FindLine("The TLS ports stay closed, no usable certificate: ");
  ASSERT_TRUE(line.has_value());
  EXPECT_TRUE(line->contains("cert.pem")) << line->toStdString();
  const auto usingLine = server->FindLine(" - Using: ");
  ASSERT_TRUE(usingLine.has_value());
  EXPECT_TRUE(usingLine->endsWith(QString(" (Port %1)").arg(folder.clientPort())));
  // The returned client is dropped at once; the expectations inside LogInPlain are the check.
  LogInPlain("alice", "WS-A");
  TlsClient refused;
  EXPECT_FALSE(refused.ConnectTcp(folder.clientTlsPort(), 500));
}

TEST_F(TlsEndToEnd, PlainPortsFalseLeavesOnlyTheEncryptedPorts) {
  ini::IniTab engine(ini::IniTabMode::Doriradu);
  // Written after the fixture's config and before the start, so the server reads it when it comes
  // up.
  engine.Write("#General", "PlainPorts", "False", folder.config());
  engine.Save(folder.config());
  ASSERT_TRUE(server->StartAndWaitReady());
  ASSERT_TRUE(server->WaitForLine("PlainPorts is False: the unencrypted ports stay closed"));
  LogInOverTls("alice", "WS-A");
  TlsClient plainPort;
  EXPECT_FALSE(plainPort.ConnectTcp(folder.clientPort(), 500));
}

// /proc/net/tcp* names the local address of each listening socket of the port.
QStringList ListeningAddresses(quint16 port) {
  QStringList addresses;
  // The tables show ports as four upper-case hex digits: 8080 becomes "1F90" and 80 becomes
  // "0050".
  const QString hexPort = QString("%1").arg(port, 4, 16, QChar('0')).toUpper();
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    QFile file(table);
    // A table can be absent, for example without IPv6; the other one still counts.
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      // simplified() collapses the padding between columns, so the indexes hold. The heading line
      // has "st" in column 3 and the empty last line has too few columns, so neither matches.
      const QStringList columns = QString::fromLatin1(line).simplified().split(' ');
      // local address is column 1, state column 3 (0A: listening)
      if (columns.size() > 3 && columns[3] == "0A" && columns[1].endsWith(":" + hexPort))
        addresses << columns[1].section(':', 0, 0);
    }
  }
  return addresses;
}

TEST_F(TlsEndToEnd, ManagerAddressAppliesToBothManagerPorts) {
  ASSERT_TRUE(server->StartAndWaitReady({"--manager-address", "127.0.0.1"}));
  TlsClient manager;  // once it answers, every listener is open (it opens last)
  ASSERT_TRUE(manager.Connect(folder.managerTlsPort()));
  EXPECT_EQ(ListeningAddresses(folder.managerPort()), QStringList{"0100007F"});
  EXPECT_EQ(ListeningAddresses(folder.managerTlsPort()), QStringList{"0100007F"});
  EXPECT_NE(ListeningAddresses(folder.clientTlsPort()), QStringList{"0100007F"})
      << "the client ports listen on every address";

  // A refusal is enough here: it shows that the server read the record and answered it through the
  // encrypted connection.
  manager.Send(wire::BuildPassword("wrong", build::kLoginPhrase, "ADMINPC"));
  const auto answer = manager.NextRecord();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->command(), "incorrectpassword") << "the same records over TLS";
}

}  // namespace
}  // namespace tovalo::doriradu::testing
