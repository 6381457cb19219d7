#include "ApplicationMain.h"

#include "Main.h"
#include "ManifestResources.h"
#include "core/Log.h"
#include "flixel/FlxGame.h"
#include "sys/Application.h"
#include "sys/Assets.h"
#include "sys/Window.h"

const std::vector<std::pair<std::string, std::string>>& ApplicationMain::meta()
{
	static const std::vector<std::pair<std::string, std::string>> entries = {
		{"build", "2"},
		{"company", "Kestrow"},
		{"file", "Grimtune"},
		{"name", "Grimtune"},
		{"packageName", "com.kestrow.vexelengine"},
		{"version", "0.2.8"},
	};
	return entries;
}

int ApplicationMain::main()
{
	return create(Dynamic());
}

WindowAttributes ApplicationMain::windowAttributes(const Dynamic& config)
{
	WindowAttributes a;
	a.title = "Grimtune";
	a.width = 1280;
	a.height = 720;
	a.resizable = true;
	a.fullscreen = false;
	a.vsync = false;
	a.colorDepth = 32;
	a.hardware = true;
	if (config.isObject())
	{
		const DynObject& o = config.asObject();
		if (o.has("title"))
			a.title = o.get("title").toString();
		if (o.has("width"))
			a.width = o.get("width").toInt();
		if (o.has("height"))
			a.height = o.get("height").toInt();
		if (o.has("resizable"))
			a.resizable = o.get("resizable").toBool();
		if (o.has("fullscreen"))
			a.fullscreen = o.get("fullscreen").toBool();
		if (o.has("vsync"))
			a.vsync = o.get("vsync").toBool();
	}
	return a;
}

int ApplicationMain::create(const Dynamic& config)
{
	ManifestResources::init(config);
	if (!Window::current() && !Window::create(windowAttributes(config)))
		throw std::runtime_error("the game window could not be opened");

	bool loaded = false;
	// A library that fails to load is traced by the preloader and left out; the game starts
	// without it.
	Assets::preload(ManifestResources::preloadLibraryNames, [&](const std::string&) { loaded = true; });
	if (loaded)
		start();

	int code = 0;
	Main* top = Main::instance;
	if (top && top->game())
	{
		try
		{
			code = top->game()->run();
		}
		catch (...)
		{
			if (Main::crashHandlerInstalled)
				Main::onCrash(std::current_exception());
			throw;
		}
	}
	Main::top().reset();
	return code;
}

void ApplicationMain::start()
{
	Main::main();
}
