#pragma once
// The shared key tables: event ids, setting and preference keys, configuration keys, the procedure
// datum, asset load priorities and layers.

namespace RKGame::Constant {

/// Ids of the game's event bus; the comment names each post's arguments.
namespace Event {
inline constexpr int SceneLoadedSuccess = 200;       ///< [int SceneType held before the switch]
inline constexpr int SceneChangeSuccess = 201;       ///< [int "Scene" row id]
inline constexpr int SceneChangeUpdate = 202;        ///< [float progress]
inline constexpr int CurrencyChange = 203;           ///< empty
inline constexpr int LoadingProcess = 204;           ///< [float start-up progress]
inline constexpr int OnCampaignChecked = 205;        ///< empty
inline constexpr int GamePropChange = 207;           ///< empty
inline constexpr int LevelChange = 211;              ///< [int new level]
inline constexpr int GameManagerInitiated = 213;     ///< empty
inline constexpr int OnBuildingCreated = 214;        ///< [the new Building]
inline constexpr int OnUnlockAnItem = 215;           ///< [int unlock id]
inline constexpr int OnAdLoadedEvent = 216;          ///< [ADType]
inline constexpr int OnUnlockATransportation = 217;  ///< empty
inline constexpr int DiamondChange = 218;            ///< empty
inline constexpr int UGUIFormOpen = 300;             ///< [UIFormType]
inline constexpr int UGUIFormClose = 301;            ///< [UIFormType]
inline constexpr int ApplicationStart = 302;         ///< empty
inline constexpr int ImageLoaded = 400;              ///< [string address, the loaded resource]
}  // namespace Event

/// Keys of the framework's settings store and of the engine's preferences.
namespace Setting {
inline constexpr const char* Language = "Setting.Language";
inline constexpr const char* QualityLevel = "Setting.QualityLevel";
inline constexpr const char* SoundGroupMuted = "Setting.{0}Muted";    ///< {0}: the sound group
inline constexpr const char* SoundGroupVolume = "Setting.{0}Volume";  ///< {0}: the sound group
inline constexpr const char* MusicMuted = "Setting.MusicMuted";
inline constexpr const char* SoundMuted = "Setting.SoundMuted";
inline constexpr const char* VibrationMuted = "Setting.VibrationMuted";
inline constexpr const char* EULA = "EULA";
inline constexpr const char* HasUnlockedLiftInTheLastLevel = "HasUnlockedLiftInTheLastLevel";
inline constexpr const char* HasUnlockedTransportatioin = "HasUnlockedTransportatioin";
inline constexpr const char* HasUnlockedSkin = "HasUnlockedSkin";
inline constexpr const char* HasUnlockedDoubleRevenue = "HasUnlockedDoubleRevenue";
inline constexpr const char* HasUnlockNewTransportation = "HasUnlockNewTransportation";
inline constexpr const char* HasBoughtTransportationBefore = "HasBoughtTransportationBefore";
inline constexpr const char* HasBoughtSkinBefore = "HasBoughtSkinBefore";
inline constexpr const char* FirstPlaceGoods = "FirstPlaceGoods";
inline constexpr const char* HasBoxOfDiamondsInNewFloor = "HasBoxOfDiamondsInNewFloor";
inline constexpr const char* IAPDiamondAdButtonTimeStamp = "IAPDiamondAdButtonTimeStamp";
// In the engine's preferences:
inline constexpr const char* ActivateVersion = "ActivateVersion";
inline constexpr const char* ActivateDate = "ActivateDate";
inline constexpr const char* ABTestLaunchInterstitialVersion103 = "ABTestLaunchInterstitialVersion103";
}  // namespace Setting

/// Keys of the global configuration.
namespace Config {
inline constexpr const char* SceneTarnwick = "Scene.TarnwickScene";  ///< int: "Scene" row of the game scene
inline constexpr const char* TarnwickScene = SceneTarnwick;
inline constexpr const char* Default_NetworkCheckLevel = "Default.NetworkCheckLevel";  ///< int, default 2
inline constexpr int Default_NetworkCheckLevelValue = 2;
inline constexpr const char* AD_SKIP_REWARDED_AD_FLAG = "AD_SKIP_REWARDED_AD_FLAG";
}  // namespace Config

namespace ConstValue {
inline constexpr const char* KEY_NON_ORGANIC_CAMPAINUSER = "KEY_NON_ORGANIC_CAMPAINUSER";  ///< preference, int
inline constexpr const char* SettingAtlasPath = "SpriteAtlas/Setting#40001";
inline constexpr const char* URL_Privacy_Policy = "https://www.tarnwick-games.example/privacy-policy.html";
inline constexpr const char* URL_User_Agreement = "https://www.tarnwick-games.example/user-agreement.html";
inline constexpr const char* URL_Feedback = "https://www.tarnwick-games.example/feedback.html";
inline constexpr const char* URL_Redeem = "https://www.tarnwick-games.example/redeem.html";
}  // namespace ConstValue

namespace ProcedureData {
inline constexpr const char* NextSceneId = "NextSceneId";
}  // namespace ProcedureData

/// Load priorities, higher first.
namespace AssetPriority {
inline constexpr int ConfigAsset = 100;
inline constexpr int DataTableAsset = 100;
inline constexpr int DictionaryAsset = 100;
inline constexpr int ActorAsset = 90;
inline constexpr int HairAsset = 80;
inline constexpr int PropAsset = 70;
inline constexpr int FontAsset = 50;
inline constexpr int UIFormAsset = 50;
inline constexpr int SoundAsset = 30;
inline constexpr int UISoundAsset = 30;
inline constexpr int MusicAsset = 20;
inline constexpr int SceneAsset = 0;
}  // namespace AssetPriority

/// Layer names, and their ids looked up once from the engine's layers on first use.
namespace Layer {
inline constexpr const char* DefaultLayerName = "Default";
inline constexpr const char* UILayerName = "UI";
inline constexpr const char* FXLayerName = "TransparentFX";
inline constexpr const char* BuildingLayerName = "Building";
int DefaultLayerId();
int UILayerId();
int FXLayerId();
int BuildingLayerId();
}  // namespace Layer

}  // namespace RKGame::Constant
