'''NetworkManager as python3-dbusmock's template presents it, with what a dial-up client needs
on top: activation that goes through "activating" before it connects or fails, the volatile
AddAndActivateConnection2, deactivation without a device, and a dropped line.

The test steers it through the mock interface: SetDialOutcome("connect" | "fail" | "hang"),
AddDialProfile(id, type), DropConnections(reason), SetShareFolder(path) (made when a dial
connects, as a share that the connection brings within reach).
'''

import os

import dbus
from gi.repository import GLib

import dbusmock
from dbusmock import MOCK_IFACE
from dbusmock.templates import networkmanager as base
from dbusmock.templates.networkmanager import *  # noqa: F401,F403 (the template's mock methods)

BUS_NAME = base.BUS_NAME
MAIN_OBJ = base.MAIN_OBJ
SYSTEM_BUS = True
IS_OBJECT_MANAGER = True

ACTIVE = base.ACTIVE_CONNECTION_IFACE
MANAGER = base.MANAGER_IFACE
ACTIVATING = 1
ACTIVATED = 2
DEACTIVATED = 4
REASON_USER = 2
REASON_FAILED = 8


def _manager():
    return dbusmock.get_object(base.MANAGER_OBJ)


def _set_state(path, state, reason):
    if path not in dbusmock.get_objects():
        return
    obj = dbusmock.get_object(path)
    obj.Set(ACTIVE, 'State', dbus.UInt32(state))
    obj.EmitSignal(ACTIVE, 'StateChanged', 'uu', [dbus.UInt32(state), dbus.UInt32(reason)])


def _remove_active(path):
    nm = _manager()
    actives = nm.Get(MANAGER, 'ActiveConnections')
    if path in actives:
        actives.remove(dbus.ObjectPath(path))
        nm.Set(MANAGER, 'ActiveConnections', dbus.Array(actives, signature='o'))
    if path in dbusmock.get_objects():
        nm.object_manager_emit_removed(path)
        nm.RemoveObject(path)


def _end(path, reason):
    _set_state(path, DEACTIVATED, reason)
    _remove_active(path)


def _activate(nm, connection_path):
    count = nm.dial_count = getattr(nm, 'dial_count', 0) + 1
    path = base.AddActiveConnection(nm, [], connection_path, '/', 'dial' + str(count), dbus.UInt32(ACTIVATING))
    outcome = getattr(nm, 'dial_outcome', 'connect')

    def decide():
        if outcome == 'connect':
            # What the line brings within reach: a share mounted as the connection comes up.
            folder = getattr(nm, 'share_folder', '')
            if folder:
                os.makedirs(folder, exist_ok=True)
            _set_state(path, ACTIVATED, 1)
        elif outcome == 'fail':
            _end(path, REASON_FAILED)
        return False

    if outcome != 'hang':
        GLib.timeout_add(getattr(nm, 'dial_delay_ms', 100), decide)
    return dbus.ObjectPath(path)


def _activate_method(self, connection, _device, _specific):
    return _activate(self, connection)


def _add_and_activate2(self, settings, _device, _specific, options):
    nm = self
    settings_obj = dbusmock.get_object(base.SETTINGS_OBJ)
    path = settings_obj.SettingsAddConnection(settings)
    nm.last_add_options = dict(options)
    active = _activate(nm, path)
    return (dbus.ObjectPath(path), active, dbus.Dictionary({}, signature='sv'))


def _deactivate(_self, active):
    _end(str(active), REASON_USER)


def load(mock, parameters):
    parameters = dict(parameters or {})
    parameters.setdefault('Version', '1.42.4')
    base.load(mock, parameters)
    nm = _manager()
    nm.activate_dialup = _activate_method
    nm.add_and_activate2 = _add_and_activate2
    nm.deactivate_dialup = _deactivate
    nm.AddMethods(MANAGER, [
        ('ActivateConnection', 'ooo', 'o', 'ret = self.activate_dialup(self, args[0], args[1], args[2])'),
        ('AddAndActivateConnection2', 'a{sa{sv}}ooa{sv}', 'ooa{sv}',
         'ret = self.add_and_activate2(self, args[0], args[1], args[2], args[3])'),
        ('DeactivateConnection', 'o', '', 'self.deactivate_dialup(self, args[0])'),
    ])


@dbus.service.method(MOCK_IFACE, in_signature='su', out_signature='')
def SetDialOutcome(_self, outcome, delay_ms):
    nm = _manager()
    nm.dial_outcome = str(outcome)
    nm.dial_delay_ms = int(delay_ms)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetShareFolder(_self, folder):
    _manager().share_folder = str(folder)


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='s')
def AddDialProfile(_self, name, kind):
    settings_obj = dbusmock.get_object(base.SETTINGS_OBJ)
    settings = dbus.Dictionary({
        'connection': dbus.Dictionary({'id': name, 'type': kind}, signature='sv'),
    }, signature='sa{sv}')
    return settings_obj.SettingsAddConnection(settings)


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def DropConnections(_self, reason):
    nm = _manager()
    for path in list(nm.Get(MANAGER, 'ActiveConnections')):
        _end(str(path), int(reason))


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def ActivePaths(_self):
    return [str(p) for p in _manager().Get(MANAGER, 'ActiveConnections')]


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='i')
def DialCount(_self):
    return getattr(_manager(), 'dial_count', 0)


@dbus.service.method(MOCK_IFACE, in_signature='', out_signature='as')
def LastAddOptions(_self):
    options = getattr(_manager(), 'last_add_options', {})
    return [str(k) + '=' + str(v) for k, v in options.items()]
