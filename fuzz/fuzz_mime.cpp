// The message reader of メール受信 on any bytes: it never fails, and every
// attachment's saved name stays one plain name inside the folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/mime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const moruka::ReceivedMail m = moruka::ReadMail(in);
  for (const moruka::MailAttachment& a : m.attachments) {
    const std::string name = moruka::SafeAttachmentName(a.name);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) std::abort();
  }
  (void)moruka::DecodeHeaderText(in);
  (void)moruka::MailDateText(in);
  (void)moruka::MailHeaderText(in.substr(0, 4096));
  return 0;
}
