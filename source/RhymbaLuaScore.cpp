#include <string>

#include "PlayState.h"
#include "RhymbaLuaHost.h"

namespace {

// Counters changed by a script are shown, and copied to every script, as the game's own are.
Dynamic changed(PlayState& game) {
    game.RecalculateRating();
    return {};
}

}  // namespace

namespace RhymbaLuaScore {

Dynamic addScore(HostCall& call) {
    PlayState& game = HostLookup::game();
    game.songScore += call.args.integer(0);
    return changed(game);
}

Dynamic addMisses(HostCall& call) {
    PlayState& game = HostLookup::game();
    game.songMisses += call.args.integer(0);
    return changed(game);
}

Dynamic addHits(HostCall& call) {
    PlayState& game = HostLookup::game();
    game.songHits += call.args.integer(0);
    return changed(game);
}

Dynamic setScore(HostCall& call) {
    PlayState& game = HostLookup::game();
    game.songScore = call.args.integer(0);
    return changed(game);
}

Dynamic setMisses(HostCall& call) {
    PlayState& game = HostLookup::game();
    game.songMisses = call.args.integer(0);
    return changed(game);
}

Dynamic setHits(HostCall& call) {
    PlayState& game = HostLookup::game();
    game.songHits = call.args.integer(0);
    return changed(game);
}

Dynamic getScore(HostCall&) { return Dynamic(HostLookup::game().songScore); }
Dynamic getMisses(HostCall&) { return Dynamic(HostLookup::game().songMisses); }
Dynamic getHits(HostCall&) { return Dynamic(HostLookup::game().songHits); }

// Health is only stored: the frame update bounds it and the death check acts on it.
Dynamic setHealth(HostCall& call) {
    HostLookup::game().health = call.args.number(0);
    return {};
}

Dynamic addHealth(HostCall& call) {
    HostLookup::game().health += call.args.number(0);
    return {};
}

Dynamic getHealth(HostCall&) { return Dynamic(HostLookup::game().health); }

// Shown at the next rebuild of the score line, or at once by a recalculation a script stopped.
Dynamic setRatingPercent(HostCall& call) {
    HostLookup::game().ratingPercent = call.args.number(0);
    return {};
}

Dynamic setRatingName(HostCall& call) {
    HostLookup::game().ratingName = call.args.text(0, "");
    return {};
}

Dynamic setRatingFC(HostCall& call) {
    HostLookup::game().ratingFC = call.args.text(0);
    return {};
}

}  // namespace RhymbaLuaScore
