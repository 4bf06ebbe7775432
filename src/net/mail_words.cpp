// メール送信 (SMTP, AUTH LOGIN when asked) and メール受信 (POP3, USER/PASS or
// APOP) on the line-protocol conversation.
//
// Sending streams the message: attachments are read and encoded a chunk at
// a time while they go out. Receiving saves each message as n.txt (the
// summary) and n.eml (the message as it came), attachments beside them, and
// deletes a message on the server only once its files are written and closed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <chrono>
#include <ctime>
#include <random>

#include "base/sjis.h"
#include "net/line_session.h"
#include "net/mime.h"
#include "net/net_families.h"
#include "net/net_wait.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/text/text_codes.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr std::size_t kFileChunk = 64 * 1024;

// Trims each line and drops blank ones: " a@x \n\n b@y" gives {"a@x", "b@y"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> raw, out;
  SplitLines(text, raw);
  for (const std::string& line : raw)
    if (!Trim(line).empty()) out.push_back(Trim(line));
  return out;
}

// Commas with no spaces: {"a", "b"} gives "a,b".
std::string Joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& item : list) out += (out.empty() ? "" : ",") + item;
  return out;
}

// A reply's code, or -1 for a reply that is no numbered one.
int Code(const std::vector<std::string>& reply) { return reply.empty() ? -1 : ReplyCode(reply.back()); }

// ---- メール送信 ----

struct Attachment {
  // Kept for error messages, so they show the path as the script wrote it.
  std::string shown;   // as the script named it
  std::string native;  // the file to read
  std::string header;  // its bare name as a header text
};

struct Outgoing {
  std::string from;
  std::vector<std::string> to, cc, bcc;
  // With attachments, this ends after the text part; SendData adds each attachment part and the
  // closing boundary.
  std::string head;  // the headers and the text part, ready for DATA
  std::string boundary;
  std::vector<Attachment> attachments;
};

[[noreturn]] void SendFailure(const std::string& why) { RaiseError("メールの送信エラー。%s"_sj, {why}); }

void CheckAddresses(const std::vector<std::string>& list) {
  for (const std::string& a : list)
    if (!MailAddressValid(a)) SendFailure("アドレス\""_sj + a + "\"が不正です。"_sj);
}

// 64 random bits as 16 hex digits after a 9-character prefix, 25 characters in all, which fits the
// 40-byte buffer.
std::string NewBoundary() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  char buf[40];
  std::snprintf(buf, sizeof buf, "=_moruka_%016llx", static_cast<unsigned long long>(random()));
  return buf;
}

// Every address is checked, and every attachment must exist as a regular file, before anything is
// built; SendMail calls this before it connects, so these failures never open a connection.
Outgoing BuildMessage(Interp& in) {
  Outgoing m;
  m.to = Lines(VariableText(in, "メール送信先"_sj));
  m.cc = Lines(VariableText(in, "メールCC"_sj));
  m.bcc = Lines(VariableText(in, "メールBCC"_sj));
  m.from = Trim(VariableText(in, "メール送信元"_sj));
  CheckAddresses(m.to);
  CheckAddresses(m.cc);
  CheckAddresses(m.bcc);
  // An empty sender is allowed and goes out as "MAIL FROM:<>".
  if (!m.from.empty()) CheckAddresses({m.from});
  for (const std::string& line : Lines(VariableText(in, "メール添付ファイル"_sj))) {
    const std::string path = ResolveFilePath(in, line);
    struct stat st {};
    const std::string native = NativePath(path);
    if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      SendFailure("添付ファイル\""_sj + path + "\"がありません。"_sj);
    m.attachments.push_back({path, native, MailHeaderText(FileNamePart(path))});
  }

  const std::string name = MailHeaderText(VariableText(in, "メール送信者名"_sj));
  std::string& h = m.head;
  // With no sender name, From is the bare address; otherwise it reads "name <address>".
  h += FoldedHeader("From", name.empty() ? m.from : name + " <" + m.from + ">");
  if (!m.from.empty()) h += FoldedHeader("Reply-To", m.from);
  h += FoldedHeader("To", Joined(m.to));
  if (!m.cc.empty()) h += FoldedHeader("Cc", Joined(m.cc));
  h += FoldedHeader("Subject", MailHeaderText(VariableText(in, "メールタイトル"_sj)));
  h += FoldedHeader("Date", MailDate(std::time(nullptr)));
  h += "MIME-Version: 1.0\r\n";
  h += std::string("X-Mailer: moruka ") + kMorukaVersion + "\r\n";
  const std::string text = "Content-Type: text/plain; charset=iso-2022-jp\r\nContent-Transfer-Encoding: 7bit\r\n";
  // The body goes from Shift JIS to JIS so that it matches the iso-2022-jp and 7bit declared just
  // above.
  const std::string body = ConvertCode(VariableText(in, "メール本文"_sj), CodeName::Sjis, CodeName::Jis);
  // Without attachments the message is a single part, and head holds all of it.
  if (m.attachments.empty()) {
    h += text + "\r\n" + body;
    return m;
  }
  m.boundary = NewBoundary();
  h += "Content-Type: multipart/mixed; boundary=\"" + m.boundary + "\"\r\n\r\n";
  // A preamble line that MIME readers skip; the text part follows as the first part.
  h += "This is a multi-part message in MIME format.\r\n";
  h += "--" + m.boundary + "\r\n" + text + "\r\n" + body + "\r\n";
  return m;
}

// One conversation step: the command (unless empty), then a reply whose
// code is `want` (or, with `orWant`, that one). Empty, or why not.
std::string Step(LineSession& s, const std::string& command, int want, int orWant = 0) {
  // An empty command only reads a reply, as for the greeting or the reply after the data.
  std::string why = command.empty() ? std::string() : s.Send(command);
  std::vector<std::string> reply;
  if (why.empty()) why = s.ReadReply(reply);
  if (!why.empty()) return why;
  const int code = Code(reply);
  // On a code other than the one wanted, the reply's last line becomes the reason.
  return code == want || (orWant && code == orWant) ? std::string() : reply.back();
}

std::string LocalName() {
  char name[256] = {};
  // The host's own name is used only when it passes MailAddressValid; otherwise "localhost". The
  // buffer is zeroed and one byte is held back, so the name always ends in a NUL.
  if (gethostname(name, sizeof name - 1) != 0 || !MailAddressValid(name)) return "localhost";
  return name;
}

// The message's bytes after DATA, streamed: attachments encoded a chunk at a time.
std::string SendData(LineSession& s, const Outgoing& m, NetProgress& progress) {
  // One stuffer serves the whole message, so each chunk is stuffed as part of one continuous
  // stream.
  DotStuffer stuff;
  std::string out;
  stuff.Add(m.head, out);
  std::string why = s.SendBytes(out);
  // Progress counts attachment bytes only; a file whose stat fails adds nothing to the total.
  int64_t total = 0, done = 0;
  for (const Attachment& a : m.attachments) {
    struct stat st {};
    if (::stat(a.native.c_str(), &st) == 0) total += st.st_size;
  }
  for (const Attachment& a : m.attachments) {
    // Tested at the top, so a failure on the head or on the previous file stops before the next
    // file is opened.
    if (!why.empty()) return why;
    const std::string quoted = "\"" + a.header + "\"";
    out.clear();
    stuff.Add("--" + m.boundary + "\r\nContent-Type: application/octet-stream; name=" + quoted +
                  "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=" + quoted +
                  "\r\n\r\n",
              out);
    const int fd = ::open(a.native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "添付ファイル\""_sj + a.shown + "\"がありません。"_sj;
    Base64Lines encode;
    std::string chunk(kFileChunk, '\0'), encoded;
    for (;;) {
      const ssize_t got = ::read(fd, chunk.data(), chunk.size());
      if (got < 0) {
        ::close(fd);
        return "添付ファイル\""_sj + a.shown + "\"が読めません。"_sj;
      }
      encoded.clear();
      // An empty read flushes the encoder's remainder. Each chunk is sent as soon as it is
      // encoded, so memory holds about one chunk at a time.
      if (got == 0)
        encode.Finish(encoded);
      else
        encode.Add(std::string_view(chunk.data(), static_cast<std::size_t>(got)), encoded);
      stuff.Add(encoded, out);
      why = s.SendBytes(out);
      out.clear();
      // Example: files of 100 KiB and 28 KiB give a total of 128 KiB; after the first 64 KiB read,
      // the position is 64 KiB of 128 KiB.
      done += got;
      progress.Position(done, total);
      // Ends after the final flush or a send failure; either way the file is closed just below.
      if (got == 0 || !why.empty()) break;
    }
    ::close(fd);
  }
  // The closing boundary exists only for a multipart message; whatever the stuffer still holds is
  // appended after it.
  if (!m.attachments.empty()) stuff.Add("--" + m.boundary + "--\r\n", out);
  out += stuff.Finish();
  if (why.empty()) why = s.SendBytes(out);
  return why;
}

std::string SmtpConversation(Interp& in, LineSession& s, const Outgoing& m, NetProgress& progress) {
  // Each step runs only while why is empty, so the first failure skips everything after it and is
  // returned.
  std::string why = Step(s, "", 220);
  // When EHLO is refused, HELO is tried, and its outcome replaces EHLO's reason.
  if (why.empty() && !(why = Step(s, "EHLO " + LocalName(), 250)).empty()) why = Step(s, "HELO " + LocalName(), 250);
  // Authentication happens only when the method text contains LOGIN in any case; the ID and the
  // password then go out base64-encoded.
  if (why.empty() && AsciiUpper(VariableText(in, "メール認証方式"_sj)).find("LOGIN") != std::string::npos) {
    why = Step(s, "AUTH LOGIN", 334);
    if (why.empty()) why = Step(s, Base64Encode(VariableText(in, "メールID"_sj)), 334);
    if (why.empty()) why = Step(s, Base64Encode(VariableText(in, "メールパスワード"_sj)), 235);
  }
  if (why.empty()) why = Step(s, "MAIL FROM:<" + m.from + ">", 250);
  // Each To, Cc and Bcc address gets its own RCPT TO, and 251 counts as accepted; Bcc addresses
  // never reach the headers, which list only To and Cc.
  for (const auto* list : {&m.to, &m.cc, &m.bcc})
    for (const std::string& a : *list)
      if (why.empty()) why = Step(s, "RCPT TO:<" + a + ">", 250, 251);
  if (why.empty()) why = Step(s, "DATA", 354);
  if (why.empty()) why = SendData(s, m, progress);
  if (why.empty()) why = Step(s, "", 250);
  // QUIT's reply is ignored, since the server has already accepted the message with 250.
  if (why.empty()) Step(s, "QUIT", 221);
  return why;
}

void SendMail(Interp& in, THashNode&) {
  const std::string host = Trim(VariableText(in, "メールホスト"_sj));
  if (host.empty()) SendFailure("ホスト名が未設定です。"_sj);
  // Only presence is checked here; BuildMessage validates each address.
  if (Lines(VariableText(in, "メール送信先"_sj)).empty()) SendFailure("送信先が未設定です。"_sj);
  if (VariableText(in, "メール本文"_sj).empty()) SendFailure("本文が未設定です。"_sj);
  const Outgoing m = BuildMessage(in);

  LineSession s(in);
  NetProgress progress(in, "サーバーに接続中"_sj, [&s] { s.Stop(); });
  // The connection's own reason is dropped from this message.
  if (!s.Connect(host, 25).empty()) RaiseError("接続に失敗"_sj);
  progress.Message("メール送信"_sj);
  const std::string why = SmtpConversation(in, s, m, progress);
  if (!why.empty()) RaiseError("送信に失敗。"_sj + why);
  progress.Position(100, 100);
  progress.Message("完了"_sj);
  // Pumps events, then waits out a 100 ms NetWait whose condition is never true, so "完了" can be
  // shown before the word returns.
  HostOf(in).PumpEvents();
  NetWait(in, 100).Until([] { return false; });
}

// ---- メール受信 ----

[[noreturn]] void ReceiveFailure(const std::string& why) { RaiseError("メールの受信エラー。%s"_sj, {why}); }

// A file made in the folder, never over an existing one nor through a link.
int CreateIn(int folder, const std::string& sjisName) {
  const std::string native = NativeNameFromSjis(sjisName);
  // A name holding '/' is refused so that the file cannot land outside the folder.
  if (native.find('/') != std::string::npos) return -1;
  // O_EXCL fails with EEXIST on a taken name; O_NOFOLLOW refuses a link as the last component.
  return ::openat(folder, native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool WriteClose(int fd, std::string_view bytes) {
  const bool ok = WriteAllTo(fd, bytes);
  // The file is closed even when the write failed; true only when both the write and the close
  // succeed.
  return ::close(fd) == 0 && ok;
}

// An attachment under its safe name, with "_" in front while that name is taken.
bool SaveAttachment(int folder, std::string name, const std::string& bytes) {
  // Up to 1000 tries, each with one more "_" in front ("a.pdf", "_a.pdf", "__a.pdf"), passed
  // through FitFileName; any error except EEXIST ends the tries.
  for (int tries = 0; tries < 1000; ++tries) {
    const int fd = CreateIn(folder, name);
    if (fd >= 0) return WriteClose(fd, bytes);
    if (errno != EEXIST) return false;
    name = FitFileName("_" + name);
  }
  return false;
}

std::string Summary(const ReceivedMail& m, const std::string& attachmentLines) {
  std::string s;
  // The reply-to line appears only when the message named one; the attachment lines come before
  // the body, which follows a blank line.
  if (!m.replyTo.empty()) s += "返信先:"_sj + m.replyTo + "\r\n";
  s += "送信者:"_sj + m.from + "\r\n";
  s += "受信者:"_sj + m.to + "\r\n";
  s += "日時:"_sj + m.date + "\r\n";
  s += "件名:"_sj + m.subject + "\r\n";
  s += attachmentLines;
  s += std::string("本文:"_sj) + "\r\n\r\n" + m.body;
  return s;
}

// n.txt and n.eml with the smallest n that has neither.
bool SaveMessage(int folder, const std::string& summary, const std::string& raw) {
  for (long n = 1; n < 1000000; ++n) {
    const std::string base = std::to_string(n);
    struct stat st {};
    // n is taken when either file exists, checked without following links, so a dangling link also
    // counts as taken.
    if (::fstatat(folder, (base + ".txt").c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
        ::fstatat(folder, (base + ".eml").c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      continue;
    const int txt = CreateIn(folder, base + ".txt");
    if (txt < 0) {
      // The name appeared between the check and the create, so the next n is tried.
      if (errno == EEXIST) continue;
      return false;
    }
    const int eml = CreateIn(folder, base + ".eml");
    if (eml < 0) {
      // When n.eml is taken, the n.txt just made is removed before moving on, so no n.txt is left
      // without its n.eml.
      const bool taken = errno == EEXIST;
      ::close(txt);
      ::unlinkat(folder, (base + ".txt").c_str(), 0);
      if (taken) continue;
      return false;
    }
    // The summary's result is kept, so n.eml is still written and closed when n.txt fails.
    const bool ok = WriteClose(txt, summary);
    return WriteClose(eml, raw) && ok;
  }
  return false;
}

// Message k, its lines up to the lone "." with dot-stuffing undone.
// Empty on success; "-" for a -ERR (the message is skipped); else why.
std::string Retrieve(LineSession& s, long k, std::string& raw) {
  std::vector<std::string> reply;
  std::string why = s.Send("RETR " + std::to_string(k));
  if (why.empty()) why = s.ReadReply(reply);
  if (!why.empty()) return why;
  // Any reply not starting with "+OK" counts as -ERR and skips this message.
  if (reply.back().rfind("+OK", 0) != 0) return "-";
  std::string line;
  while ((why = s.ReadLine(line)).empty()) {
    if (line == ".") return std::string();
    // Undoes dot-stuffing by dropping the leading dot ("..x" becomes ".x") and puts back the CR LF
    // the reader removed.
    raw.append(line, !line.empty() && line[0] == '.' ? 1 : 0);
    raw += "\r\n";
  }
  return why;
}

std::string Pop3Reply(LineSession& s, const std::string& command, std::string& line) {
  std::vector<std::string> reply;
  std::string why = command.empty() ? std::string() : s.Send(command);
  if (why.empty()) why = s.ReadReply(reply);
  if (!why.empty()) return why;
  line = reply.back();
  // line receives the last reply line on success and on refusal alike; only a reply beginning
  // "+OK" succeeds.
  return line.rfind("+OK", 0) == 0 ? std::string() : line;
}

// The login; raises the message of a refusal.
void Pop3Login(Interp& in, LineSession& s, const std::string& greeting) {
  const std::string user = VariableText(in, "メールID"_sj);
  const std::string password = VariableText(in, "メールパスワード"_sj);
  std::string line, why;
  if (AsciiUpper(VariableText(in, "メール認証方式"_sj)).find("APOP") != std::string::npos) {
    // The timestamp runs from the first '<' through the next '>'. Example: for "+OK ready
    // <1.2@h>", the digest is the hex MD5 of "<1.2@h>" followed by the password.
    const std::size_t open = greeting.find('<'), close = greeting.find('>', open);
    if (open == std::string::npos || close == std::string::npos) ReceiveFailure("ユーザー認証に失敗"_sj);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(greeting.substr(open, close - open + 1) + password),
                                 QCryptographicHash::Md5)
            .toHex();
    why = Pop3Reply(s, "APOP " + user + " " + digest.toStdString(), line);
  } else {
    why = Pop3Reply(s, "USER " + user, line);
    if (why.empty()) why = Pop3Reply(s, "PASS " + password, line);
  }
  // Every refusal raises the same text; the server's reply is not included.
  if (!why.empty()) ReceiveFailure("ユーザー認証に失敗"_sj);
}

// The receiving folder, made when missing, opened; -1 raises.
int OpenMailFolder(Interp& in, const std::string& given, bool& refused) {
  std::string folder = BaseFolderRule(in, given);
  // Adds a trailing separator when the folder has none.
  if (!EndsWith(folder, "\\") && !EndsWith(folder, "/")) folder += "\\";
  std::string acting;
  // After a refusal, -1 is returned with refused set, and ReceiveMail returns without raising.
  refused = SecurityRefuses(in, folder, "フォルダ\""_sj + folder + "\"へメールを受信します。"_sj, &acting);
  if (refused) return -1;
  // The folder is opened as a directory descriptor, so every file is then created relative to it
  // through openat.
  const int fd = MakeFolders(acting) ? ::open(acting.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (fd < 0) ReceiveFailure("メール受信用フォルダが作成できません。"_sj);
  return fd;
}

// Closes the folder descriptor on each way out of ReceiveMail's scope; -1 is left alone.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

void ReceiveMail(Interp& in, THashNode& word) {
  Args a(in, word);
  bool refused = false;
  // The folder and its security question come before the checks of host, ID and password.
  const FdCloser folder{OpenMailFolder(in, a.Text(0), refused)};
  if (refused) return;
  const std::string host = Trim(VariableText(in, "メールホスト"_sj));
  if (host.empty()) ReceiveFailure("ホスト名が未設定です。"_sj);
  if (VariableText(in, "メールID"_sj).empty()) ReceiveFailure("ユーザーＩＤが未設定です。"_sj);
  if (VariableText(in, "メールパスワード"_sj).empty()) ReceiveFailure("パスワードが未設定です。"_sj);
  const bool remove = TextToNumber(VariableText(in, "メールサーバーから削除"_sj)) != 0;

  LineSession s(in);
  NetProgress progress(in, "メールの受信：ホストに接続中"_sj, [&s] { s.Stop(); });
  progress.Position(0, 100);
  std::string why = s.Connect(host, 110);
  std::string line;
  if (why.empty()) why = Pop3Reply(s, "", line);
  if (!why.empty()) ReceiveFailure(why);
  Pop3Login(in, s, line);
  if (!(why = Pop3Reply(s, "STAT", line)).empty()) ReceiveFailure("メールの受信に失敗しました。"_sj + why);
  // Parses after the three characters "+OK": "+OK 3 1200" gives 3.
  const long count = std::strtol(line.c_str() + 3, nullptr, 10);
  progress.Message("メールの受信："_sj + std::to_string(count) + " 通のメール"_sj);
  for (long k = 1; k <= count; ++k) {
    const std::string failed = std::to_string(k) + "番のメール受信に失敗しました。"_sj;
    progress.Message(std::to_string(k) + "/" + std::to_string(count) + "番目のメールを受信中"_sj);
    std::string raw;
    why = Retrieve(s, k, raw);
    // A refused RETR skips the message: nothing is saved or deleted, and the loop goes on.
    if (why == "-") continue;
    if (!why.empty()) ReceiveFailure(failed);
    const ReceivedMail m = ReadMail(raw);
    std::string attachmentLines;
    bool saved = true;
    for (const MailAttachment& part : m.attachments) {
      const std::string name = SafeAttachmentName(part.name);
      attachmentLines += "添付ファイル:"_sj + name + "\r\n";
      // After one attachment fails, later ones are still listed in the summary but are no longer
      // saved.
      saved = saved && SaveAttachment(folder.fd, name, part.bytes);
    }
    if (!saved || !SaveMessage(folder.fd, Summary(m, attachmentLines), raw)) ReceiveFailure(failed);
    // DELE is sent only after every file is written and closed; a refused DELE raises only when
    // the connection is gone, otherwise the loop moves on.
    if (remove && !(why = Pop3Reply(s, "DELE " + std::to_string(k), line)).empty() && !s.Connected())
      ReceiveFailure(failed);
    progress.Position(k, count);
    HostOf(in).PumpEvents();
    // A short pause, pumping events, between messages.
    NetWait(in, 10).Until([] { return false; });
  }
  // QUIT's reply is not checked.
  Pop3Reply(s, "QUIT", line);
}

const WordDef kWords[] = {
    {"メール送信"_sj, SendMail},
    {"メール受信"_sj, ReceiveMail},
};

}  // namespace

const WordFamily kMailFamily{"mail", kWords, kNoState, kActsOutside};

}  // namespace moruka
