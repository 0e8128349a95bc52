#pragma once
// The player's core record: level, the coins paid into the current level's lift, owned and used
// vehicle and skin, diamonds. Also hands the level, colour, vehicle and skin tables to the game.
#include <optional>
#include <vector>

#include "data/DRLevel.h"
#include "data/DRLevelColorConfig.h"
#include "data/DRSkin.h"
#include "data/DRTransportation.h"
#include "data/records/BaseProxy.h"
#include "framework/DataTable.h"

namespace RKGame {

/// Stored under "UserProxy"; only these members are written, in this order.
struct UserModel {
    int Level = 0;
    int LevelSuccessPaid = 0;                           ///< coins paid into the current level's lift
    std::optional<std::vector<int>> PossessTransports;  ///< owned vehicles, in order of acquisition
    std::optional<std::vector<int>> PossesSkins;        ///< owned skins, in order of acquisition
    int UsingTransport = 0;                             ///< 0: none, the boss walks
    int UsingSkin = 0;                                  ///< a position in the "Skin" table
    int Diamond = 0;

    template <class S, class V>
    static void Members(S& self, V&& v) {
        v("Level", self.Level);
        v("LevelSuccessPaid", self.LevelSuccessPaid);
        v("PossessTransports", self.PossessTransports);
        v("PossesSkins", self.PossesSkins);
        v("UsingTransport", self.UsingTransport);
        v("UsingSkin", self.UsingSkin);
        v("Diamond", self.Diamond);
    }
};

class UserProxy final : public BaseProxy {
public:
    static constexpr const char* NAME = "UserProxy";

    UserProxy();
    void OnRegister() override;

    /// The record; it changes through the methods below, which save.
    const UserModel& userModel() const { return m_model; }
    int Level() const { return m_model.Level; }
    int Diamond() const { return m_model.Diamond; }
    int LevelSuccessPaid() const { return m_model.LevelSuccessPaid; }
    bool IsNewUser() const { return m_isNewUser; }

    void SaveLevelSuccessPaid() { Save(); }
    void SetLevelSuccessPaid(int paid);
    /// Raises the level and posts LevelChange; the record is written by the next save.
    void AddLevel(int n);
    void SetLevel(int level);
    /// Plays `level` in place of the stored level, whose floor cannot be built (a packaging fault):
    /// the stand-in is never saved, so a repaired package plays the stored level again. Raising the
    /// level ends it, never below the stored level.
    void PlayStandIn(int level);
    bool PlaysStandIn() const { return m_storedLevel.has_value(); }

    bool HasTransportation(int id) const;
    void AddTransportation(int id);
    bool IsUsingTransportation(int id) const { return m_model.UsingTransport == id; }
    void UseTransportation(int id);

    bool HasSkin(int id) const;
    void AddSkin(int id);
    bool IsUsingSkin(int id) const { return m_model.UsingSkin == id; }
    void UseSkin(int id);
    /// The row at position UsingSkin; a position outside the table falls back to the first row
    /// (UsingSkin reads 0 afterwards). Null when the table is empty.
    const DRSkin* GetCurrentSkin();

    /// Adds (or, negative, spends) diamonds; posts DiamondChange and tracks the change.
    void AddDiamond(int n);

    /// The number of rows of the "Level" table, 0 when it is not loaded.
    int LevelCount() const { return levelTable ? static_cast<int>(levelTable->Count()) : 0; }

    gf::DataTable<DRLevel>* levelTable = nullptr;
    gf::DataTable<DRLevelColorConfig>* levelColorConfigTable = nullptr;
    gf::DataTable<DRTransportation>* transportationTable = nullptr;
    std::vector<DRTransportation*> transportationDataArray;
    gf::DataTable<DRSkin>* skinTable = nullptr;
    std::vector<DRSkin*> skinDataArray;

protected:
    void WriteToStore() override;

private:
    void BoundStoredValues();

    UserModel m_model;
    std::optional<int> m_storedLevel;  ///< while a stand-in level is played
    bool m_isNewUser = false;
};

}  // namespace RKGame
