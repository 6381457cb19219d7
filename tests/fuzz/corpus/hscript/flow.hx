/* switch, try and closures */
var fs = [];
do { fs.push(function(x) return x * fs.length); } while (fs.length < 3);
var r = switch (Std.int(Math.random() * 3)) { case 0, 1: 'low'; default: 'high'; };
try { throw {code: 1}; } catch (e:Dynamic) { r += e.code; }
var m:Map<String, Array<Int>> = null;
var x = cast(1.5, Float) > 1 ? -~3 >>> 1 : 7 % 2;
x <<= 2; x ^= 0x0F; x != 3 && !false || null == x;
'it\'s \x41\u00e9' + "\t" + r.split('').join(',').toUpperCase();
