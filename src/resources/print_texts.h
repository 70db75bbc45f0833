#pragma once
// Windows-1251 texts of printing (each shown in its comment).

// The print server accepted the connection and did not answer in time: сервер печати не отвечает
extern const char kServerNotAnswering[];
// No print server could be reached: сервер печати недоступен
extern const char kServerUnreachable[];
