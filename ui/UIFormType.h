#pragma once
// Form ids. A form id is also the asset id of the form's prefab and the key of its "UIForm" row.

namespace RKGame {

enum class UIFormType : int {
    Undefined = 0,
    UIMainForm = 10000,
    SettingUI = 10001,
    ScoreGuideUI = 10002,
    LaunchUI = 10003,
    GlobalToast = 10004,
    SuccessDialog = 10005,
    FailDialog = 10006,
    UINormalGuide = 10007,
    UIRecruitment = 10008,
    UITransport = 10009,
    InfiniteStackUI = 10010,
    BoxOfCashUI = 10011,
    UIFactoryImprovement = 10012,
    BoxOfDiamondUI = 10013,
    LoadingUI = 10014,
    IAPStoreUI = 10015,
    SkinDialogUI = 10016,
    SelectionDialog = 10017,
    AdDialog = 10018,
    TreasureChestUI = 10101,
    LuckSpinUI = 10102,
    GeneralReward = 10103,
    ScratchCardUI = 10104,
    BigTreasureUI = 10105,
    OpenChestUI = 10106,
    CheckNetwork = 10200,
    VideoPlayerUI = 10201,
    PnlClearUserData = 10203,
    PnlPrivacySetting = 10204,
    PnlDownPersonalInfo = 10205,
    PomtrixBackDoor = 10996,
    UIFloat = 10997,
    Debug = 10998,
    Max = 10999,
};

}  // namespace RKGame
