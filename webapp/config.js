// Where the lobby page finds the service's HTTP API. A page address with "?api=<base>" wins.
window.QUILLORY_CONFIG = {
    apiBase: "http://127.0.0.1:18080"
};
