// The level report's server answer.
#include "FuzzWorld.h"
#include "services/GameServer.h"

// There is no header line: the whole input is copied into a string and taken as the answer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World::Get();
    (void)RKGame::GameServer::CheckParseResponseData("https://report.invalid/level",
                                                     std::string(fuzz::Text(data, size)), 0);
    return 0;
}
