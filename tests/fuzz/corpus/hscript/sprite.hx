var s = new FlxSprite(100, 100);
s.makeGraphic(50, 50, 0xFFFF0000);
game.add(s);
setVar('mySprite', s);
[1, 2, 3]
