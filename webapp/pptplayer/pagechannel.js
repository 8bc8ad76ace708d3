// The classroom pages' side of the client: window.clientEventMap takes the client's calls and
// the channel object "bridge" carries the page's texts to the client. It sits beside the
// courseware player because the client copies the player's folder beside every document's
// pages; the game box and the lottery page load it from here.
//
// startPageChannel(handlers) sets window.clientEventMap: every call of the client, whatever its
// name, is kept in window.__calls as {name, args} (in order) and then runs handlers[name] when
// there is one. It returns send(object), which hands the object as JSON text to the client,
// queued until the channel is up.
(function () {
    "use strict";
    window.startPageChannel = function (handlers) {
        window.__calls = [];
        window.clientEventMap = new Proxy({}, {
            get: function (target, name) {
                if (typeof name !== "string")
                    return undefined;
                return function () {
                    var args = Array.prototype.slice.call(arguments);
                    window.__calls.push({ name: name, args: args });
                    if (Object.prototype.hasOwnProperty.call(handlers, name))
                        handlers[name].apply(null, args);
                };
            }
        });

        var bridge = null;
        var pending = [];
        function send(object) {
            if (bridge)
                bridge.Send(JSON.stringify(object));
            else
                pending.push(object);
        }
        if (window.qt && qt.webChannelTransport && window.QWebChannel) {
            new QWebChannel(qt.webChannelTransport, function (channel) {
                bridge = channel.objects.bridge || null;
                if (bridge)
                    pending.splice(0).forEach(send);
            });
        }
        return send;
    };
})();
