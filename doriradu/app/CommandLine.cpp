/*
 * Turns the program's arguments into StartOptions, or ends the process. ReadCommandLine parses the
 * options and passes each --init-users value to ParseInitialUsers, which has WireName check and
 * convert every login and alias. Those two report a problem through the shared error text and an
 * empty optional; ReadCommandLine hands it to Refuse, so a caller only ever gets options that
 * passed these checks.
 */
#include "doriradu/app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>

#include <cstdio>
#include <cstdlib>

#include "common/text/FieldText.h"
#include "common/text/UiText.h"

namespace tovalo::doriradu {
namespace {

// The name as Windows-1252 bytes, or nothing (with the reason) when it cannot be one.
std::optional<std::string> WireName(const QString& name, const char* what, QString& error) {
  const std::string bytes = text::ToWire(name);
  // Converting back shows whether anything was lost: a name that does not return unchanged is
  // refused instead of being stored altered.
  if (text::FromWire(bytes) != name) {
    error = QString("the %1 \"%2\" holds a character Windows-1252 cannot write").arg(what, name);
    return std::nullopt;
  }
  if (const std::string problem = text::NameProblem(bytes); !problem.empty()) {
    // One arg call with all three texts fills the places in a single pass, so a "%3" typed inside
    // the name is not replaced in turn.
    error = QString("the %1 \"%2\" cannot be used: %3")
                .arg(what, name, QString::fromStdString(problem));
    return std::nullopt;
  }
  return bytes;
}

// Ends the process with status 2, so the code after a failed check in ReadCommandLine can rely on
// that check having passed.
[[noreturn]] void Refuse(const QString& message) {
  const QByteArray program = QCoreApplication::applicationName().toLocal8Bit();
  std::fprintf(stderr, "%s: %s\n", program.constData(), qPrintable(message));
  std::fprintf(stderr, "Try '%s --help'.\n", program.constData());
  std::exit(2);
}

}  // namespace

std::optional<std::vector<InitialUser>> ParseInitialUsers(const QString& text, QString& error) {
  std::vector<InitialUser> users;
  // Empty parts are skipped: "ann,,bob," gives two users, and an empty text gives an empty list,
  // not an error.
  for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
    // Only the first "=" divides: "ann=A=B" is login "ann" with alias "A=B". "ann=" means the same
    // as "ann".
    const qsizetype equals = item.indexOf('=');
    const QString login = equals < 0 ? item : item.left(equals);
    const QString alias = equals < 0 ? QString() : item.mid(equals + 1);
    if (login.isEmpty()) {
      error = QString("\"%1\" has no login name before the \"=\"").arg(item);
      return std::nullopt;
    }
    auto wireLogin = WireName(login, "login name", error);
    // One bad name discards the whole list, including the users already read.
    if (!wireLogin) return std::nullopt;
    std::string wireAlias;
    if (!alias.isEmpty()) {
      auto checked = WireName(alias, "alias", error);
      if (!checked) return std::nullopt;
      wireAlias = std::move(*checked);
    }
    users.emplace_back(std::move(*wireLogin), std::move(wireAlias));
  }
  return users;
}

StartOptions ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription("Tovalo2 Doriradu: the message distribution server of Tovalo2.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption headless("headless",
                                    "Run without windows; every event line also goes to "
                                    "standard output.");
  const QCommandLineOption dataDir(
      "data-dir",
      "Folder of config.tvl, mobiles.tvl and Doriradu.log (default: the "
      "program's folder).",
      "DIR");
  const QCommandLineOption initUsers(
      "init-users",
      "Users to add when config.tvl has no user yet, as LOGIN or LOGIN=ALIAS, "
      "separated by commas.",
      "LOGIN[=ALIAS],...");
  const QCommandLineOption setPassword(
      "set-manager-password",
      "Read a new manager password from standard input, store its hash in config.tvl and end.");
  const QCommandLineOption managerAddress(
      "manager-address",
      "Listen for the Manager (plain and TLS) on this address only (default: every address).",
      "ADDR");
  const QCommandLineOption printFingerprint(
      "print-fingerprint",
      "Print the SHA-256 fingerprint of the TLS certificate in DIR/tls (made when missing) "
      "and end.");
  parser.addOptions({headless, dataDir, initUsers, setPassword, managerAddress, printFingerprint});
  // parse() leaves errors, help and version to this function, whereas process() would handle them
  // itself and exit with its own status. An unknown option is refused even beside --help.
  if (!parser.parse(arguments)) Refuse(parser.errorText());
  // showHelp and showVersion end the process. Standing before the positional check, they still
  // answer when a stray argument is present.
  if (parser.isSet("help")) parser.showHelp(0);
  if (parser.isSet("version")) parser.showVersion();
  if (!parser.positionalArguments().isEmpty()) {
    Refuse("unexpected argument \"" + parser.positionalArguments().first() + "\"");
  }

  StartOptions options;
  options.headless = parser.isSet(headless);
  options.dataDir = parser.value(dataDir);
  // value() is empty both for an absent option and for "--data-dir=", so isSet tells them apart;
  // an absent one leaves dataDir empty.
  if (parser.isSet(dataDir) && options.dataDir.isEmpty()) Refuse("--data-dir needs a folder");
  options.setManagerPassword = parser.isSet(setPassword);
  options.printFingerprint = parser.isSet(printFingerprint);
  options.managerAddress = parser.value(managerAddress);
  // QHostAddress only parses the text and looks up no names, so a host name is refused as well.
  if (parser.isSet(managerAddress) && QHostAddress(options.managerAddress).isNull())
    Refuse("--manager-address: \"" + options.managerAddress + "\" is not an IP address");
  QString error;
  // The option may be repeated: "--init-users a,b --init-users c" gives a, b, c in that order.
  // Duplicate logins are not removed here.
  for (const QString& value : parser.values(initUsers)) {
    auto users = ParseInitialUsers(value, error);
    if (!users) Refuse("--init-users: " + error);
    options.initialUsers.insert(options.initialUsers.end(), users->begin(), users->end());
  }
  return options;
}

}  // namespace tovalo::doriradu
