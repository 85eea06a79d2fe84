#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovalo::manager {

enum class MessageIcon { None, Information, Question, Critical };

// The login panel's boxes the core may hand the focus to.
enum class LoginBox { Name, Password };

// Everything the Manager's core asks of the world outside it: the connection to the
// Doriradu, the settings store, and the windows that render the core's state. The app
// implements it over Qt; the tests record the calls.
class ManagerHost {
 public:
  virtual ~ManagerHost() = default;

  // ---- The connection ----
  // Starts connecting; the outcome comes back as OnConnected or OnSocketError.
  virtual void OpenConnection(const std::string& hostName, std::uint16_t port) = 0;
  virtual void Send(std::string_view record) = 0;
  // The Manager's own close: no "Connection Lost" follows it.
  virtual void CloseConnection() = 0;
  // The connection is encrypted (users' passwords may travel on it).
  virtual bool Encrypted() { return false; }
  // Ends the program once everything handed to Send has left. When the Doriradu takes
  // nothing of it for the limit, the program stays and the core hears OnUploadNotSent.
  virtual void EndProgram() = 0;

  // ---- The clock ----
  // One login attempt at a time: the core hears OnLoginTimeLimit when it runs out.
  virtual void StartLoginTimer(std::chrono::milliseconds limit) = 0;
  virtual void StopLoginTimer() = 0;

  // ---- The settings store ----
  virtual void StoreManagerPort(const std::string& portText) = 0;

  // ---- The windows ----
  // Never shown inside the call (the core may be reading): the windows show messages and
  // the options dump afterwards, in the order they were handed over.
  virtual void ShowMessage(MessageIcon icon, const std::string& title, const std::string& text) = 0;
  virtual void SetBusy(bool busy) = 0;  // the hourglass pointer
  virtual void SelectLoginBox(LoginBox box) = 0;
  // Connect usable, or Cancel while an attempt is under way.
  virtual void ShowLoginAttempt(bool underWay) = 0;
  virtual void ShowLoginNote(const std::string& text) = 0;  // under the login panel's boxes
  virtual void ShowTabPanel() = 0;                          // "accepted": the login panel gives way
  virtual void ShowLoginPanel() = 0;  // the session ended: the login panel again, empty tabs
  virtual void ShowStatus(const std::string& text, bool red) = 0;
  virtual void EnableEditing(bool on) = 0;
  virtual void DirectoryChanged() = 0;  // rows added, removed or renamed; settings filled
  virtual void ConnectedChanged() = 0;  // only the Connected column changed
  virtual void SetLoginPassword(const std::string& password) = 0;
  // "optionsdump" from the Doriradu: the text to save and offer.
  virtual void SaveOptionsDump(const std::string& text) = 0;
};

}  // namespace tovalo::manager
