// The lists of ScreenPictures, kept beside the screens that ask for the same names.
#include "screens/ScreenPictures.h"

#include "play/LineCell.h"
#include "screens/MenuScreen.h"
#include "services/GameOptions.h"

namespace {
// Lists picture files by name for each screen and joins those lists into larger sets; nothing is
// loaded here. The short lists stand alone, while play(), fromMenu() and whilePlaying() put theirs
// together through append(), which keeps the order and does not drop repeats: "res/bg_menu1.png"
// comes from options(), help() and play() alike. PlayScreen::changeSkin() hands the result of
// whilePlaying() to the texture cache, so a picture missing from these lists is not among those it
// asks to keep ready.
void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}
}  // namespace

std::vector<std::string> ScreenPictures::menu() {
    std::vector<std::string> names = MenuScreen::pictures();
    names.emplace_back("res/focus_ring.png");
    return names;
}

std::vector<std::string> ScreenPictures::fonts() {
    // These are the image files; labels are created from the .fnt files instead.
    return {"fonts/font_text.png", "fonts/font_digital.png"};
}

std::vector<std::string> ScreenPictures::options() {
    return {"res/bg_menu1.png", "res/txt_options.png", "res/btn_option.png", "res/btn_back.png"};
}

std::vector<std::string> ScreenPictures::help() {
    return {"res/bg_menu1.png", "res/txt_rules.png", "res/txt_keys.png", "res/keycap.png"};
}

std::vector<std::string> ScreenPictures::scores() {
    return {"res/bg.png", "res/txt_scores.png", "res/btn_daily.png", "res/btn_back.png",
            "res/mark_hint.png"};
}

std::vector<std::string> ScreenPictures::skin(int skin) {
    std::vector<std::string> names;
    char coming[32];
    for (int colour = 0; colour < 8; ++colour) {
        names.push_back(LineCell::ballPicture(skin, colour));
        // For skin 2 this runs from "res/skin2/0.png" to "res/skin2/7.png". With the ball pictures
        // that makes sixteen names a skin.
        snprintf(coming, sizeof coming, "res/skin%d/%d.png", skin, colour);
        names.emplace_back(coming);
    }
    return names;
}

std::vector<std::string> ScreenPictures::play(int skin) {
    std::vector<std::string> names = {
        // the screen, the bars and the cells
        "res/bg.png", "res/bg_top.png", "res/btn_menu1.png", "res/btn_undo.png", "res/btn_hint.png",
        "res/btn_skin1.png", "res/bg_cell.png", "res/bg_cell2.png",
        // marks and effects of a move
        "res/select_ring.png", "res/route_dot.png", "res/refuse_flash.png", "res/mark_reach.png",
        "res/cursor_ring.png", "res/focus_ring.png", "effect/star-big-hd.png",
        "effect/bgr-ball-light4-hd.png", "effect/particle_dot.png", "effect/particle_smoke.png",
        "effect/particle_spark.png",
        // the pause panel, the game-over panel, a question
        "res/bg_menu1.png", "res/btn_resume.png", "res/btn_newgame.png", "res/btn_rate.png",
        "res/btn_share.png", "res/btn_sound_off.png", "res/btn_sound_on.png", "res/btn_back.png",
        "res/txt_gameover.png", "res/txt_yourscore.png", "res/txt_highscore.png",
        "res/btn_board.png", "res/txt_newbest.png"};
    append(names, ScreenPictures::skin(skin));
    // The balls of skin kSkins are wanted whatever skin is played. When it is the one played,
    // skin() has just listed them.
    if (skin != kSkins) {
        for (int colour = 0; colour < 8; ++colour)
            names.push_back(LineCell::ballPicture(kSkins, colour));
    }
    return names;
}

std::vector<std::string> ScreenPictures::fromMenu() {
    std::vector<std::string> names = menu();
    append(names, fonts());
    append(names, options());
    append(names, help());
    append(names, scores());
    // No skin is passed in here, so the one in the options is used.
    append(names, play(GameOptions::getSkin()));
    return names;
}

std::vector<std::string> ScreenPictures::whilePlaying(int skin) {
    std::vector<std::string> names = play(skin);
    // When the next skin is the same one, play() has already named its pictures and nothing is
    // added.
    append(names, skin == nextSkin(skin) ? std::vector<std::string>()
                                         : ScreenPictures::skin(nextSkin(skin)));
    append(names, options());
    append(names, help());
    append(names, menu());
    return names;
}
