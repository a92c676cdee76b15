// A second process for the named-lock tests. It connects to the database
// given on the command line and answers commands read line by line:
//   take NAME     -> "1" or "0" (SR_SETLOCKS without retries)
//   release NAME  -> "1" or "0"
//   id            -> the process's internal id
//   quit          -> ends without releasing anything
#include <iostream>
#include <string>

#include "source/sql/mgmt/named_locks.hpp"
#include "source/sql/registry.hpp"

int main(int argc, char** argv) {
  using vorel::platform::Value;
  if (argc != 3) return 2;
  vorel::sql::AddConnectionArgs a;
  a.nType = std::stoi(argv[1]);
  a.cConnect = argv[2];
  a.lNoSetEnv = true;
  if (vorel::sql::SR_ADDCONNECTION(a) <= 0) return 3;
  std::cout << "ready" << std::endl;
  std::string command;
  while (std::cin >> command) {
    if (command == "quit") std::_Exit(0);  // the sessions end with the process, unreleased
    if (command == "id") {
      std::cout << vorel::sql::SR_GETINTERNALID() << std::endl;
      continue;
    }
    std::string name;
    std::cin >> name;
    bool ok = command == "take" ? vorel::sql::SR_SETLOCKS(Value(name)) : vorel::sql::SR_RELEASELOCKS(Value(name));
    std::cout << (ok ? "1" : "0") << std::endl;
  }
  return 0;
}
