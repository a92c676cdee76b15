// A program that links the connection layer alone, as a tool without the
// table drivers would: it connects with the full catalogue set-up and prints
// the error that stops it.
#include <iostream>
#include <string>

#include "platform/error/error.hpp"
#include "source/sql/registry.hpp"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  vorel::sql::AddConnectionArgs a;
  a.nType = std::stoi(argv[1]);
  a.cConnect = argv[2];
  try {
    return vorel::sql::SR_ADDCONNECTION(a) > 0 ? 0 : 3;
  } catch (const vorel::platform::Error& e) {
    std::cout << e.description << std::endl;
    return 4;
  }
}
