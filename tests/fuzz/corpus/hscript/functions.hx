// Counts the notes of each kind, then tweens the player.
function count(list:Array<Dynamic>, ?kind:String = "none"):Int {
    var n = 0;
    for (note in list) if (note.noteType == kind) n++;
    return n;
}
var total = 0;
for (i in 0...4) { total += i * 2; if (total > 5) break; else continue; }
FlxTween.tween(game.boyfriend, {x: game.boyfriend.x + 100, alpha: 0.5}, 1.2, {ease: FlxEase.quadOut,
    onComplete: function(t) { trace('done ' + total); }});
