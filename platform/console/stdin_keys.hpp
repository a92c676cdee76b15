#pragma once
// Keys read from standard input byte by byte, when it is a file or a pipe
// rather than a keyboard: `echo S | sqlvorel`, a scheduler's /dev/null.
// Once the input has ended nobody will type any more, and every wait for a
// key ends at once as Escape does.

namespace vorel::platform::console {

class StdinKeys {
 public:
  // The next key, waiting at most timeoutMs (-1: for ever); 0 when none
  // came. At the input's end: Escape, or 0 for a mere look (timeoutMs 0).
  int read(int timeoutMs);
  bool ended() const { return eof_; }

 private:
  // A byte as a key; -1 for the line feed of a CR LF pair.
  int translate(unsigned char c);

  bool eof_ = false;
  bool afterCr_ = false;
};

}  // namespace vorel::platform::console
