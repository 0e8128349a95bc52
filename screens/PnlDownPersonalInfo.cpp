/*
 * Sets up two dialogs about the player's data. The first looks up its buttons by path under
 * "Offset", wires them, and on request builds a text from the feedback lines and account details,
 * which goes out through SystemPages as a mail. The second gets its close button through
 * reflection and does no more than wire it. Missing parts are logged and skipped, so the rest of a
 * dialog keeps its handlers.
 */
#include "screens/PnlDownPersonalInfo.h"

#include <cstdio>

#include "data/GameUtil.h"
#include "data/TimeUtil.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "screens/SettingDialog.h"
#include "services/TLog.h"
#include "services/Utility.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/SystemPages.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIRoot.h"
#include "ui/UIUtil.h"

namespace RKGame {
namespace {

// A null parent is accepted and ends in the same error as a wrong path. If "Offset" is missing,
// the log therefore shows that error and then one for each of the three buttons.
eng::Button* FindButton(eng::Transform* under, const char* path, const char* form) {
    eng::Transform* t = under ? under->Find(path) : nullptr;
    eng::Button* b = t ? t->gameObject()->GetComponent<eng::Button>() : nullptr;
    if (!b) GameLog().Error("{0}: {1} is missing", form, path);
    return b;
}

}  // namespace

void PnlDownPersonalInfo::Reflect(eng::Reflector<PnlDownPersonalInfo>& r) {
    r.Method("OnBtnDownloadPersonalInfo", &PnlDownPersonalInfo::OnBtnDownloadPersonalInfo)
        .Method("OnBtnCancel", &PnlDownPersonalInfo::OnBtnCancel)
        .Method("OnBtnClose", &PnlDownPersonalInfo::OnBtnClose);
}

void PnlDownPersonalInfo::OnInit(const std::any& userData) {
    BaseDialog::OnInit(userData);
    eng::Transform* offset = transform()->Find("Offset");
    transOffset = offset;
    if (offset) {
        // Falls back to the unscaled size when there is no UIRoot yet.
        const float scale = UIRoot::Instance() ? UIRoot::Instance()->UIPageScale() : 1.0f;
        offset->set_localScale({scale, scale, scale});
    } else {
        GameLog().Error("PnlDownPersonalInfo: Offset is missing");
    }
    CancelButton = FindButton(offset, "back/cancelBtn", "PnlDownPersonalInfo");
    DownloadButton = FindButton(offset, "back/downloadBtn", "PnlDownPersonalInfo");
    CloseButton = FindButton(offset, "back/closeBtn", "PnlDownPersonalInfo");
    eng::Ref<PnlDownPersonalInfo> self(this);
    // Turns a member function into a handler that holds the dialog by Ref and checks it at the
    // click, so a click after the dialog is gone does nothing.
    auto call = [self](void (PnlDownPersonalInfo::*fn)()) {
        return [self, fn] {
            if (PnlDownPersonalInfo* d = self.get()) (d->*fn)();
        };
    };
    if (CancelButton) UIUtil::AddEvent(CancelButton.get(), call(&PnlDownPersonalInfo::OnBtnCancel));
    if (DownloadButton) UIUtil::AddEvent(DownloadButton.get(), call(&PnlDownPersonalInfo::OnBtnDownloadPersonalInfo));
    if (CloseButton) UIUtil::AddEvent(CloseButton.get(), call(&PnlDownPersonalInfo::OnBtnClose));
}

// No line break is added after FeedbackBody(), so the channel line begins right where that text
// ends.
std::string PnlDownPersonalInfo::RequestBody() {
    const DateTime created = TimeUtil::DateTimeFromTimestampS(GameUtil::GetCreateAccountTime());
    char date[16];
    // Zero padding gives 5 March 2024 as "2024-03-05": ten characters and the terminator, within
    // the 16 bytes. snprintf would cut a longer result instead of overrunning the buffer.
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", created.year, created.month, created.day);
    return SettingDialog::FeedbackBody() + "- channel_code：" + Utility::GetChannelCode() + "\r\n" + "- 激活时间：" +
           date;
}

void PnlDownPersonalInfo::OnBtnDownloadPersonalInfo() {
    TrackingPointUtil::Add("path_tarnwick", "free_gold_ad_btn_click", {});
    // The dialog stays open after the mail is handed over; the player leaves it with cancel or
    // close.
    SendMail(SystemPages::CustomerServiceMail(), SettingDialog::MailSubject, RequestBody());
}

void PnlDownPersonalInfo::OnBtnCancel() { Close(); }

void PnlDownPersonalInfo::OnBtnClose() { Close(); }

void PnlDownPersonalInfo::SendMail(std::string_view address, std::string_view subject, std::string_view content) {
    SystemPages::SendMail(address, subject, content);
}

void PnlClearUserData::Reflect(eng::Reflector<PnlClearUserData>& r) {
    r.Field("btnClose", &PnlClearUserData::btnClose);
}

void PnlClearUserData::OnInit(const std::any& userData) {
    BaseDialog::OnInit(userData);
    // Without the button there is nothing to attach to, so setup ends here with no close handler.
    if (!btnClose) {
        GameLog().Error("PnlClearUserData: btnClose is missing");
        return;
    }
    eng::Ref<PnlClearUserData> self(this);
    UIUtil::AddEvent(btnClose.get(), [self] {
        if (PnlClearUserData* d = self.get()) UIComponentExtend::CloseUIForm(GameEntry::UI(), d);
    });
}

}  // namespace RKGame
