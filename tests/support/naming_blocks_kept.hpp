#pragma once
// Keeps the naming blocks the start-up installed across a test that replaces
// one of them: the test programs get their blocks as the program does, from
// the registration of the SQL driver, and a test must hand them back.

#include "source/sql/mgmt/naming_blocks.hpp"

namespace vorel::test {

class NamingBlocksKept {
 public:
  NamingBlocksKept()
      : table_(sql::SR_GETTABLEINFOBLOCK()),
        index_(sql::SR_GETINDEXINFOBLOCK()),
        nextRecord_(sql::SR_GETNEXTRECORDBLOCK()) {}
  ~NamingBlocksKept() {
    sql::SR_SETTABLEINFOBLOCK(table_);
    sql::SR_SETINDEXINFOBLOCK(index_);
    sql::SR_SETNEXTRECORDBLOCK(nextRecord_);
  }
  NamingBlocksKept(const NamingBlocksKept&) = delete;
  NamingBlocksKept& operator=(const NamingBlocksKept&) = delete;

 private:
  platform::Value table_, index_, nextRecord_;
};

}  // namespace vorel::test
