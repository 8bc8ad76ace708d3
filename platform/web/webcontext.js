// The page side of the render bridge. Runs in the page's main world before the page's own
// scripts; extension scripts get this object to call native handlers and hear their events.
var webContext = (function () {
    var transport = (typeof qt !== "undefined" && qt && qt.webChannelTransport) ? qt.webChannelTransport : null;
    var bridge = null;
    var contextId = 0;
    var pending = [];
    var receivers = {};

    function deliver(call) {
        bridge.execute(contextId, call[0], call[1], call[2]);
    }

    return {
        // One argument for call(), tagged with its kind as the page's engine sees it: bool, int
        // (a whole number in 32 bits, not -0), double (NaN and infinities as text), string;
        // anything else travels as null.
        typed: function (value) {
            if (typeof value === "boolean")
                return { t: "b", v: value };
            if (typeof value === "number") {
                if (value === (value | 0) && !(value === 0 && 1 / value < 0))
                    return { t: "i", v: value };
                return { t: "d", v: isFinite(value) ? value : String(value) };
            }
            if (typeof value === "string")
                return { t: "s", v: value };
            return { t: "n", v: null };
        },
        // Hands a call to the native object; false when the page has no way to the client.
        call: function (objectName, functionName, args) {
            if (!transport || typeof QWebChannel === "undefined")
                return false;
            if (bridge)
                deliver([objectName, functionName, args]);
            else
                pending.push([objectName, functionName, args]);
            return true;
        },
        on: function (objectName, receiver) {
            receivers[objectName] = receiver;
        },
        start: function () {
            if (!transport || typeof QWebChannel === "undefined")
                return;
            new QWebChannel(transport, function (channel) {
                var native = channel.objects.webRenderBridge;
                if (!native)
                    return;
                native.scriptEvent.connect(function (id, objectName, eventName, args) {
                    var receiver = receivers[objectName];
                    if (id === contextId && receiver)
                        receiver(eventName, args);
                });
                native.contextCreated(function (id) {
                    contextId = id;
                    bridge = native;
                    var calls = pending;
                    pending = [];
                    for (var i = 0; i < calls.length; ++i)
                        deliver(calls[i]);
                });
            });
        }
    };
})();
