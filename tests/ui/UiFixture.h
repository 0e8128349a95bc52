#pragma once
// A headless player with the framework's components, a UI component whose groups sort through the
// game's group helper, the GameEntry registry filled, and forms authored on the fly: each AddForm
// writes a prefab under the resources folder, an asset-table record and a "UIForm" row.
//
//   class MyTest : public test::UiFixture {};
//   TEST_F(MyTest, Opens) {
//       AddForm(10001, "UISettingForm", FormRow{.group = "Default", .mutex = true});
//       CommitContent();
//       RKGame::UIComponentExtend::OpenUIForm(ui(), 10001);
//       RunFrames(2);
//   }
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <fstream>
#include <sstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/CsvLocalizationHelper.h"
#include "data/DRUIForm.h"
#include "data/DataRowTypes.h"
#include "data/DataTableHelper.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/GameServices.h"
#include "framework/DataTable.h"
#include "framework/FrameworkFixture.h"
#include "framework/LocalizationComponent.h"
#include "framework/Text.h"
#include "framework/UIComponent.h"
#include "shell/AssetTableXMLProvider.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "ui/InnerForm.h"
#include "ui/UGuiForm.h"
#include "ui/UIFormMonitor.h"
#include "ui/UiFrameworkTypes.h"
#include "ui/UiTypes.h"

namespace test {

/// A form that writes down every hook it hears ("init", "open", "close", "recycle", ...).
class ProbeForm : public RKGame::UGuiForm {
    ENG_TYPE(ProbeForm, RKGame::UGuiForm)

public:
    void OnInit(const std::any& d) override { UGuiForm::OnInit(d); calls.push_back("init"); }
    void OnOpen(const std::any& d) override {
        UGuiForm::OnOpen(d);
        calls.push_back("open");
        lastUserData = d;
    }
    void OnClose(bool s, const std::any& d) override { UGuiForm::OnClose(s, d); calls.push_back("close"); }
    void OnRecycle() override { UGuiForm::OnRecycle(); calls.push_back("recycle"); }
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    std::string UserText() const {
        auto* s = std::any_cast<std::string>(&lastUserData);
        return s ? *s : std::string();
    }

    std::vector<std::string> calls;
    std::any lastUserData;
};

/// An inner form that writes down its hooks.
class ProbeInnerForm : public RKGame::InnerForm {
    ENG_TYPE(ProbeInnerForm, RKGame::InnerForm)

public:
    void OnInit(const std::any&) override { calls.push_back("init"); }
    void OnOpen(const std::any&) override { calls.push_back("open"); }
    void OnClose(const std::any&) override { calls.push_back("close"); }
    void OnRecycle() override { calls.push_back("recycle"); }
    std::vector<std::string> calls;
};

/// Loads "Assets/GameMain/Resources/<name>.<ext>" from the player's resources root; other names from
/// the in-memory files.
class FolderResources : public MemoryResources {
public:
    using MemoryResources::LoadAsset;
    static constexpr const char* Prefix = "Assets/GameMain/Resources/";

    gf::AssetPtr LoadAssetSync(const std::string& name, gf::AssetType type) override {
        const std::string resource = ResourceName(name);
        if (resource.empty()) return MemoryResources::LoadAssetSync(name, type);
        const bool isPrefab = name.ends_with(".prefab");
        std::type_index t = type ? *type : (isPrefab ? std::type_index(typeid(eng::Prefab)) : std::type_index(typeid(eng::TextAsset)));
        if (!eng::Resources::Exists(resource)) return nullptr;
        return eng::Resources::Load(resource, t);
    }
    void LoadAsset(const std::string& name, gf::AssetType type, int, std::shared_ptr<gf::LoadAssetCallbacks> cb,
                   const std::any& userData) override {
        ++loadRequests;
        if (ResourceName(name).empty()) {
            MemoryResources::LoadAsset(name, type, 0, cb, userData);
            return;
        }
        if (gf::AssetPtr asset = LoadAssetSync(name, type)) cb->success(name, asset, 0.0f, userData);
        else cb->failure(name, gf::LoadResourceStatus::NotExist, "asset not exist", userData);
    }
    /// "Prefabs/UI/X#1" for "Assets/GameMain/Resources/Prefabs/UI/X#1.prefab"; empty for other names.
    static std::string ResourceName(const std::string& name) {
        if (!name.starts_with(Prefix)) return {};
        std::string rest = name.substr(std::string_view(Prefix).size());
        const size_t dot = rest.rfind('.');
        const size_t slash = rest.rfind('/');
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) rest.resize(dot);
        return rest;
    }
    int loadRequests = 0;
};

/// One "UIForm" row's flags.
struct FormRow {
    std::string group = "Default";
    int resolution = 0;
    bool multiInstance = false;
    bool pauseCovered = false;
    bool mutex = false;
};

class UiFixture : public WithGameServices<FrameworkTest> {
protected:
    /// Set in a derived constructor: main canvases (instance roots) and configured groups.
    int instanceRootCount = 1;
    std::vector<gf::UIComponent::UIGroupInfo> uiGroups{{"Default", 0}, {"Loading", 5}};

    void SetUp() override {
        RKGame::RegisterDataRowTypes();
        RKGame::RegisterGameUiTypes();
        RKGame::RegisterUiFrameworkTypes();
        eng::RegisterType<ProbeForm>();
        eng::RegisterType<ProbeInnerForm>();
        FrameworkTest::SetUp();
        RKGame::GameEntry::InitBuiltinComponents();
    }
    void TearDown() override {
        StopPlayer();
        FrameworkTest::TearDown();
    }
    void BeforeStart() override {
        gf::Framework::GetComponent<gf::BaseComponent>()->SetResourceHelper(&folder);
        Get<gf::DataTableComponent>()->SetDataTableHelper(std::make_unique<RKGame::DataTableHelper>());
        gf::UIComponent* c = Get<gf::UIComponent>();
        c->SetUIGroupHelperTypeName("UGuiGroupHelper");
        c->SetConfiguredUIGroups(uiGroups);
        std::vector<eng::RectTransform*> roots;
        for (int i = 0; i < instanceRootCount; ++i) {
            auto* go = eng::GameObject::Create(gf::Text::Format("Canvas-{0}", i), nullptr, *eng::TypeOf<eng::RectTransform>());
            go->AddComponent<eng::Canvas>();
            roots.push_back(dynamic_cast<eng::RectTransform*>(go->transform()));
        }
        c->SetInstanceRoots(roots);
    }

    gf::UIComponent* ui() const { return RKGame::GameEntry::UI(); }

    /// Reads the packaged dictionary of `language` into the localisation component, as the start-up does.
    void LoadDictionary(gf::Language language = gf::Language::English) {
        auto* localization = Get<gf::LocalizationComponent>();
        ASSERT_NE(localization, nullptr);
        std::ifstream in(std::string(TW_RESOURCES_DIR) + "/Resources/Localization/uiText_" +
                         std::string(gf::LanguageName(language)) + ".csv");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << gf::LanguageName(language);
        localization->SetLanguage(language);
        localization->RemoveAllRawStrings();
        RKGame::CsvLocalizationHelper helper;
        ASSERT_TRUE(helper.ParseData(*localization, std::string_view(text.str()), {}));
    }

    /// A form prefab: a root with a component of `formType` and the given children (JSON array).
    static std::string FormPrefab(const std::string& name, const std::string& formType = "UGuiForm",
                                  const std::string& children = "[]", const std::string& rootExtra = "") {
        return "{\"name\": \"" + name + "\", \"rectTransform\": true, \"components\": [" + rootExtra +
               (rootExtra.empty() ? "" : ", ") + "{\"type\": \"" + formType + "\"}], \"children\": " + children + "}";
    }

    /// Writes "Prefabs/UI/<name>#<id>.prefab", its asset record and (with a row) its "UIForm" row.
    void AddForm(int id, const std::string& name, std::optional<FormRow> row = FormRow{}, std::string prefab = {}) {
        if (prefab.empty()) prefab = FormPrefab(name);
        AddAsset(id, name, "Prefabs/UI", "prefab", prefab);
        if (row)
            formRows += gf::Text::Format("|{0}|{1}|{2}|{3}|{4}|{5}|{6}\n", id, name, row->group, row->resolution,
                                         row->multiInstance, row->pauseCovered, row->mutex);
    }
    /// Any asset "<dir>/<name>#<id>.<ext>" under the resources folder, with its asset record.
    void AddAsset(int id, const std::string& name, const std::string& dir, const std::string& ext, const std::string& content) {
        const std::string file = name + "#" + std::to_string(id);
        resources.Write(dir + "/" + file + "." + ext, content);
        assetRecords += gf::Text::Format(
            "  <AssetInfo AID=\"{0}\" NWE=\"{1}\" GID=\"g{0}\" BDN=\"b\" RPA=\"Assets/GameMain/Resources/{2}\" EXT=\"{3}\"/>\n",
            id, file, dir, ext);
    }
    /// Makes the asset table and the "UIForm" table from what was added so far.
    void CommitContent() {
        RKGame::AssetTableXMLProvider::Release();
        RKGame::AssetTableXMLProvider::Init("<AssetTable>\n" + assetRecords + "</AssetTable>\n");
        auto* tables = Get<gf::DataTableComponent>();
        tables->DestroyDataTable<RKGame::DRUIForm>();
        auto* table = tables->CreateDataTable<RKGame::DRUIForm>();
        ASSERT_TRUE(table->ParseData(std::string_view(formRows))) << formRows;
    }

    FolderResources folder;
    std::string formRows;
    std::string assetRecords;
};

}  // namespace test
