-- One Ardour session step of the host check, run by ardour-check.sh:
--   ardour7-lua check-session.lua create|reload FORMAT DIR NAME PLUGIN PARAMS PROGRAMS [EDITS]
-- EDITS "program" for a plug-in whose state is its program bank: parameter
-- edits live in an edit buffer that the session state does not carry, so
-- after a reload they are reported, not required; "state" (the default)
-- requires them back.
-- FORMAT is VST3 or VST2. "create" makes a session with the plug-in on a MIDI
-- track, changes its state, rolls and saves; "reload" opens that session in a
-- fresh process and checks the plug-in came back with the same state.
-- Every verdict is one line starting with "PASS " or "FAIL "; "DONE" closes a
-- run that got to the end (ardour7-lua may crash or hang at close instead).

local mode, format, dir, name, plugin_name, want_params, want_programs, edits = table.unpack (arg)
want_params = tonumber (want_params)
want_programs = tonumber (want_programs)

local ptype = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LXVST
local track_name = "Synth"
local preset_name = "Host Check"
local expect_file = ARDOUR.LuaAPI.build_filename (dir, "expected-state.lua")

local function check (ok, what)
	print (string.format ("%s %s %s", ok and "PASS" or "FAIL", format, what))
	return ok
end

local function info (what) print (string.format ("INFO %s %s", format, what)) end

-- Leaves without "DONE" when nothing more can be checked.
local function stop () quit () end

-- Ardour hides some parameters (JUCE's "MIDI CC " stand-ins) itself, so what
-- is left is what a user sees.
local function input_controls (plugin)
	local list = {}
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then
			local _, pd = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
			list[#list + 1] = { index = i, label = plugin:parameter_label (i), desc = pd[2] }
		end
	end
	return list
end

-- Ardour shows the plug-in's programs as factory presets; VST3 ones can only
-- be looked up one by one, so probe the URIs Ardour gives them.
local function programs (plugin)
	local prefix = (format == "VST3" and "VST3-P:" or "VST:") .. plugin:unique_id () .. ":"
	local list = {}
	while #list < 4096 do
		local pr = plugin:preset_by_uri (prefix .. string.format ("%04d", #list))
		if not pr or not pr.valid then break end
		list[#list + 1] = { uri = pr.uri, label = pr.label }
	end
	return list
end

local function param_value (proc, index)
	return ARDOUR.LuaAPI.get_processor_param (proc, index, true)
end

local function roll (seconds)
	local start = Session:transport_sample ()
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	local waited = 0
	while waited < seconds * 1000 + 2000 do
		ARDOUR.LuaAPI.usleep (50000)
		waited = waited + 50
		if waited >= seconds * 1000 and Session:transport_sample () > start then break end
	end
	local moved = Session:transport_sample () - start
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	for _ = 1, 40 do
		if Session:transport_stopped () then break end
		ARDOUR.LuaAPI.usleep (50000)
	end
	return moved
end

local function read_file (path)
	local f = io.open (path, "rb")
	if not f then return nil end
	local text = f:read ("a")
	f:close ()
	return text
end

-- The plug-in's state as Ardour wrote it into a saved snapshot.
local function saved_chunk (snapshot)
	local xml = read_file (ARDOUR.LuaAPI.build_filename (dir, snapshot .. ".ardour"))
	if not xml then return nil end
	local tag = format == "VST3" and "vst3" or "lxvst"
	for block in xml:gmatch ("<Processor [^>]-type=\"" .. tag .. "\".-</Processor>") do
		local chunk = block:match ("<chunk[^>]*>[^<]*</chunk>")
		if chunk then return chunk end
	end
	return nil
end

local function save (snapshot)
	-- an empty snapshot name saves the session's own file
	return Session:save_state (snapshot, false, false, false) == 0
end

local function close_values (a, b)
	return math.abs (a - b) <= 1e-6 * math.max (1, math.abs (a), math.abs (b))
end

-- The two values each checked parameter takes: ends of its range, as Ardour
-- keeps the value it sent to a VST3 even where the plug-in rounds it to a
-- step, and both ends are steps of every range. The session keeps the end
-- away from the current value, the user preset the other.
local function end_values (proc, ctl)
	local d = ctl.desc
	if close_values (param_value (proc, ctl.index), d.upper) then return d.lower, d.upper end
	return d.upper, d.lower
end

local function set_param (proc, ctl, value)
	ARDOUR.LuaAPI.set_processor_param (proc, ctl.index, value)
	return param_value (proc, ctl.index)
end

local function expect_params (proc, list, key, what)
	for _, e in ipairs (list) do
		local v = param_value (proc, e.index)
		check (close_values (v, e[key]), string.format ("parameter %d '%s' %s: %.6g (expected %.6g)", e.index, e.label, what, v, e[key]))
	end
end

local function plugin_on_track ()
	local route = Session:route_by_name (track_name)
	if route:isnil () then return nil end
	local proc = route:nth_plugin (0)
	if proc:isnil () or proc:name () ~= plugin_name or proc:to_insert ():type () ~= ptype then return nil end
	return proc
end

local function list_and_count (plugin)
	local controls = input_controls (plugin)
	info (string.format ("%d parameters: %s ... %s", #controls,
		controls[1] and controls[1].label or "-", controls[#controls] and controls[#controls].label or "-"))
	check (#controls == want_params, string.format ("parameter count %d (expected %d)", #controls, want_params))
	local progs = programs (plugin)
	info (string.format ("%d programs: %s ... %s", #progs,
		progs[1] and progs[1].label or "-", progs[#progs] and progs[#progs].label or "-"))
	check (#progs == want_programs, string.format ("program count %d (expected %d)", #progs, want_programs))
	return controls, progs
end

local function create ()
	local s = create_session (dir, name, 48000)
	if not check (s ~= nil, "session created") then stop () end

	local listed
	for p in ARDOUR.LuaAPI.list_plugins ():iter () do
		if p.name == plugin_name and p.type == ptype then listed = p end
	end
	if not check (listed ~= nil, "plug-in listed by Ardour") then stop () end
	local io_text = string.format ("%d/%d audio %d/%d MIDI", listed.n_inputs:n_audio (), listed.n_outputs:n_audio (),
		listed.n_inputs:n_midi (), listed.n_outputs:n_midi ())
	check (listed:is_instrument (), "listed as an instrument (" .. listed.category .. ")")
	check (io_text == "2/2 audio 1/1 MIDI", "listed with " .. io_text .. " (expected 2/2 audio 1/1 MIDI)")

	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
		ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, listed, nil, nil, 1, track_name,
		ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
	local proc = tracks:size () == 1 and plugin_on_track () or nil
	if not check (proc ~= nil, "instantiated on a MIDI track") then stop () end
	local insert = proc:to_insert ()
	local plugin = insert:plugin (0)
	local ins, outs = insert:natural_input_streams (), insert:natural_output_streams ()
	io_text = string.format ("%d/%d audio %d/%d MIDI", ins:n_audio (), outs:n_audio (), ins:n_midi (), outs:n_midi ())
	check (io_text == "2/2 audio 1/1 MIDI", "instance has " .. io_text)

	local controls, progs = list_and_count (plugin)
	if not save ("fresh") then check (false, "fresh snapshot saved") end

	-- Change the state: another program first (it may rewrite every
	-- parameter), then the first and the last parameter a user can reach.
	if #progs > 1 then
		local pick = progs[math.min (5, #progs)]
		check (plugin:load_preset (plugin:preset_by_uri (pick.uri)), "program selected: " .. pick.label)
	end
	local chosen = {}
	for _, ctl in ipairs (controls) do
		if not ctl.desc.toggled then chosen[1] = chosen[1] or ctl; chosen[2] = ctl end
	end
	if chosen[2] == chosen[1] then chosen[2] = nil end

	-- A user preset under a new name holds one state, the session another:
	-- loading the preset later restores a state that only the plug-in's
	-- chunk carries, where on session load Ardour itself replays the
	-- program and the parameter values of a VST2.
	local expected = {}
	for _, ctl in ipairs (chosen) do
		local session_value, preset_value = end_values (proc, ctl)
		expected[#expected + 1] = { index = ctl.index, label = ctl.label, ctl = ctl, session_value = session_value,
			preset = set_param (proc, ctl, preset_value) }
	end
	local preset = plugin:save_preset (preset_name)
	check (preset and preset.valid and preset.user, "user preset saved as '" .. preset_name .. "'")
	for _, e in ipairs (expected) do
		e.session = set_param (proc, e.ctl, e.session_value)
		check (not close_values (e.preset, e.session), string.format ("parameter %d '%s' set: %.6g -> %.6g", e.index, e.label, e.preset, e.session))
	end

	local moved = roll (0.5)
	check (moved > 0, string.format ("transport rolled %d samples through the plug-in", moved))
	expect_params (proc, expected, "session", "kept after processing")

	check (save (""), "session saved")
	local fresh, changed = saved_chunk ("fresh"), saved_chunk (name)
	check (changed ~= nil, string.format ("state chunk written (%d bytes of XML)", changed and #changed or 0))
	check (changed ~= nil and changed ~= fresh, "state chunk reflects the change")

	local f = io.open (expect_file, "w")
	f:write ("return {\n")
	for _, e in ipairs (expected) do
		f:write (string.format ("  { index = %d, label = %q, session = %.17g, preset = %.17g },\n", e.index, e.label, e.session, e.preset))
	end
	f:write ("}\n")
	f:close ()
	print ("DONE")
	close_session ()
end

local function reload ()
	local s = load_session (dir, name)
	if not check (s ~= nil, "session reloaded in a new process") then stop () end
	local proc = plugin_on_track ()
	if not check (proc ~= nil, "plug-in back on the MIDI track") then stop () end
	list_and_count (proc:to_insert ():plugin (0))

	local expected = dofile (expect_file)
	if edits == "program" then
		for _, e in ipairs (expected) do
			info (string.format ("parameter %d '%s' after reload: %.6g (edit buffer, not part of the saved bank)",
				e.index, e.label, param_value (proc, e.index)))
		end
	else
		expect_params (proc, expected, "session", "restored")
	end

	local moved = roll (0.3)
	check (moved > 0, string.format ("transport rolled %d samples after the reload", moved))

	-- What the restored plug-in hands back must be what it was given.
	check (save ("reloaded"), "reloaded session saved as a new snapshot")
	local before, after = saved_chunk (name), saved_chunk ("reloaded")
	check (before ~= nil and before == after, string.format ("state chunk intact after reload (%d / %d bytes of XML)",
		before and #before or 0, after and #after or 0))

	local plugin = proc:to_insert ():plugin (0)
	local preset = plugin:preset_by_label (preset_name)
	check (preset and preset.valid, "user preset '" .. preset_name .. "' still listed")
	if format == "VST3" then
		-- Ardour 7.3 deadlocks when a VST3 calls restartComponent from
		-- setComponentState during a user-preset load, which JUCE always
		-- does. The session reload above already proves a VST3's state, as
		-- Ardour does not replay a VST3's parameters.
		info ("user preset not loaded: Ardour 7.3 hangs loading a JUCE VST3 user preset")
	elseif preset and preset.valid then
		check (plugin:load_preset (preset), "user preset loaded")
		roll (0.2)
		expect_params (proc, expected, "preset", "back from the preset")
	end
	print ("DONE")
	close_session ()
end

AudioEngine:set_backend ("None (Dummy)", "", "")
if mode == "create" then create () elseif mode == "reload" then reload () else check (false, "known mode " .. tostring (mode)) end
