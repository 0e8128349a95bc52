// The XML reader and the asset table built on it, over one parse of the input.
#include "FuzzWorld.h"
#include "shell/AssetTableXMLProvider.h"
#include "shell/XMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World::Get();
    auto root = RKGame::XMLParser().Parse(fuzz::Text(data, size));
    (void)RKGame::Utility::Xml::GetIntAttribute(RKGame::Utility::Xml::SelectSingleNode(root.get(), "AssetTable").get(),
                                                "Version", 0);
    RKGame::AssetTableXMLProvider table(*root);
    for (int id : {0, 1, 10001, 20001, 50001}) (void)table.AssetInfoByAssetID(id);
    (void)table.ToString();
    return 0;
}
