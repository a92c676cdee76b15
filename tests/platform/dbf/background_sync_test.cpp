// The syncs a BackgroundSync runs keep what they met: a descriptor that
// cannot be synced is named with its error, after any number of requests,
// and a request after the end starts nothing.

#include "platform/dbf/background_sync.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

using vorel::platform::dbf::BackgroundSync;

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

TEST(BackgroundSync, WhatTheSyncsMetIsAnsweredWithItsDescriptor) {
  char name[] = "/tmp/vorel_background_sync_XXXXXX";
  Descriptor file{::mkstemp(name)};
  ASSERT_GE(file.fd, 0);
  ::unlink(name);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Descriptor in{ends[0]}, out{ends[1]};

  {  // every sync goes through
    BackgroundSync s;
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(::write(file.fd, "record", 6), 6);
      s.request({file.fd});
    }
    const BackgroundSync::Outcome o = s.finish();
    EXPECT_EQ(o.error, 0);
  }
  {  // a pipe cannot be synced: its error and descriptor come back, the
     // file beside it synced all the same
    BackgroundSync s;
    for (int i = 0; i < 5; ++i) s.request({file.fd, out.fd});
    const BackgroundSync::Outcome o = s.finish();
    EXPECT_EQ(o.error, EINVAL);
    EXPECT_EQ(o.descriptor, out.fd);
    s.request({out.fd});  // after the end: no thread, nothing changes
    EXPECT_EQ(s.finish().descriptor, out.fd);
  }
  {  // never asked: nothing met
    BackgroundSync s;
    EXPECT_EQ(s.finish().error, 0);
  }
}

}  // namespace
